/*
 * Converts between GameSettings and what the settings dialog lists, shows and keeps, using plain
 * functions without any state. ShowSettings drives an ISettingsDialog in a fixed order: it places
 * the dialog, has it load its boxes, shows it modally, and calls SaveSettings only after OK.
 */
#include "settings/settings_dialog.h"

#include "common/texts.h"
#include "settings/game_settings.h"

#include <algorithm>
#include <optional>

namespace qor {

namespace {

QString sizeText(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

// A whole decimal number in 32 bits, nothing else.
std::optional<qint32> wholeNumber(QStringView text) {
    // toInt fails on signs of overflow and on non-digits, so text such as "12a" or an empty string
    // gives nothing.
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

// Example: 1024x768, 640x480, 1024x768, 800x600, 1024x600 become 800x600, 1024x600, 1024x768. 640
// is dropped because the width must be more than 640, and the duplicate is dropped too.
QStringList ListDisplayModes(const QList<QSize>& modes) {
    QList<QSize> kept;
    for (const QSize& mode : modes)
        if (mode.width() > 640 && !kept.contains(mode))
            kept.append(mode);
    std::sort(kept.begin(), kept.end(), [](const QSize& a, const QSize& b) {
        return a.width() != b.width() ? a.width() < b.width() : a.height() < b.height();
    });
    QStringList list;
    for (const QSize& mode : kept)
        list.append(sizeText(mode.width(), mode.height()));
    return list;
}

QStringList screenSizeItems(const QStringList& displayModes) {
    if (!displayModes.isEmpty())
        return displayModes;
    return {QStringLiteral("800x600"), QStringLiteral("1024x768")};
}

QList<qint64> downloadLimitChoices() {
    // Decimal megabytes: 1 MB is 1,000,000 bytes, not 1,048,576.
    constexpr qint64 kMB = 1'000'000;
    return {0, 1 * kMB, 2 * kMB, 5 * kMB, 10 * kMB, 20 * kMB};
}

// Example: 2,000,000 gives "2 MB/s", 1,500,000 gives "1500000 B/s", and a negative value shows the
// no-limit text.
QString downloadLimitText(qint64 bytesPerSecond) {
    if (bytesPerSecond <= 0)
        return texts::kNoDownloadLimit.toString();
    if (bytesPerSecond % 1'000'000 == 0)
        return QStringLiteral("%1 MB/s").arg(bytesPerSecond / 1'000'000);
    return QStringLiteral("%1 B/s").arg(bytesPerSecond);
}

SettingsDialogView settingsDialogView(const GameSettings& settings, const QStringList& items) {
    SettingsDialogView view;
    view.chkWindow = !settings.fullScreen;
    view.chkVBlank = settings.verticalSync;
    view.chk3D = settings.do3D;
    view.screenSizeIndex =
        int(items.indexOf(sizeText(settings.dialogWidth, settings.dialogHeight)));
    // When the saved size is not listed, "1024x768" is chosen, then the first item. With no items
    // the index stays -1.
    if (view.screenSizeIndex < 0 && !items.isEmpty()) {
        view.screenSizeIndex = int(items.indexOf(QStringLiteral("1024x768")));
        if (view.screenSizeIndex < 0)
            view.screenSizeIndex = 0;
    }
    view.downloadLimits = downloadLimitChoices();
    const qint64 limit = settings.downloadLimit;
    // lower_bound relies on the choices being ascending. Example: 3,000,000 is inserted between 2
    // MB and 5 MB at index 3; -1 goes first.
    if (!view.downloadLimits.contains(limit))
        view.downloadLimits.insert(
            std::lower_bound(view.downloadLimits.begin(), view.downloadLimits.end(), limit), limit);
    view.downloadLimitIndex = int(view.downloadLimits.indexOf(limit));
    return view;
}

Status keepSettingsDialogChoice(GameSettings& settings, const SettingsDialogChoice& choice) {
    const qsizetype x = choice.screenSize.indexOf(u'x');
    const QStringView text(choice.screenSize);
    // Example: "1280x720" has x at 4, giving "1280" and "720". For "1280x720x2" the height text is
    // "720x2", which fails. Nothing is assigned before both numbers pass.
    const std::optional<qint32> width = x < 0 ? std::nullopt : wholeNumber(text.first(x));
    const std::optional<qint32> height = x < 0 ? std::nullopt : wholeNumber(text.sliced(x + 1));
    if (!width || !height)
        return fail(QStringLiteral("\"%1\" is no screen size").arg(choice.screenSize));
    settings.notClassic = !choice.chkMainI;
    settings.fullScreen = !choice.chkWindow;
    settings.verticalSync = choice.chkVBlank;
    settings.do3D = choice.chk3D;
    settings.dialogWidth = *width;
    settings.dialogHeight = *height;
    // A negative limit is kept as 0, meaning no limit.
    settings.downloadLimit = std::max<qint64>(choice.downloadLimit, 0);
    return {};
}

// Example: owner at (100,50) with 800x600 and a dialog of 300x200 give (350,250). An owner 400
// wide with a dialog 401 wide gives -1/2, which is 0.
QPoint centredOver(const QRect& owner, const QSize& size) {
    // Integer division truncates toward zero, also for a dialog larger than the window.
    return {owner.left() + (owner.width() - size.width()) / 2,
            owner.top() + (owner.height() - size.height()) / 2};
}

void ShowSettings(ISettingsDialog& dialog, const std::function<void()>& SaveSettings) {
    // Placed before LoadConfig and before showing. SaveSettings runs only on OK, and only when a
    // function was given.
    dialog.moveTo(centredOver(dialog.mainWindowGeometry(), dialog.dialogSize()));
    dialog.LoadConfig();
    if (dialog.showModal() && SaveSettings)
        SaveSettings();
}

} // namespace qor
