// The game settings dialog as a widget: what it lists, shows and keeps, and its link.
#include "forms/settings_form.h"
#include "settings/game_settings.h"

#include "fake_window.h"
#include "qstring_printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Collects the box's item texts in index order, so a whole list can be checked with one EXPECT_EQ;
// an empty box gives an empty list.
QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

} // namespace

// Each case hands the dialog its own display modes through the constructor's last argument, a
// callable. Modes 640 pixels wide, or no modes at all, leave the fallback pair 800x600 and
// 1024x768. Otherwise duplicates are dropped and the list is sorted, so {1920x1080, 800x600,
// 1920x1080} becomes 800x600, 1920x1080.
TEST(TFrmSetting, ListsTheWideDisplayModesOrTwoSizesWhenThereAreNone) {
    GameSettings settings;
    FakeDialogs dialogs;
    const struct {
        const char* name;
        QList<QSize> modes;
        QStringList items;
    } cases[] = {
        {"only 640-pixel modes", {{640, 480}, {640, 400}}, {"800x600", "1024x768"}},
        {"no modes", {}, {"800x600", "1024x768"}},
        {"sorted, each once", {{1920, 1080}, {800, 600}, {1920, 1080}}, {"800x600", "1920x1080"}},
    };
    for (const auto& c : cases) {
        // The lambda captures c by reference, and the dialog is destroyed at the end of each pass.
        // The box is checked without LoadConfig, so the list is filled when the dialog is
        // constructed.
        TFrmSetting dialog(settings, dialogs, nullptr, [&] { return c.modes; });
        EXPECT_EQ(itemsOf(*dialog.cbbScreenSize()), c.items) << c.name;
        // The dialog keeps the fixed kClientSize whatever the list holds.
        EXPECT_EQ(dialog.size(), TFrmSetting::kClientSize);
    }
}

// The settings change after construction, so the boxes show these values only because LoadConfig
// reads them.
TEST(TFrmSetting, OkKeepsTheBoxesAndCancelChangesNothing) {
    GameSettings settings;
    FakeDialogs dialogs;
    TFrmSetting dialog(settings, dialogs, nullptr, [] {
        return QList<QSize>{{800, 600}, {1024, 768}, {1280, 800}};
    });
    settings.fullScreen = true;
    settings.dialogWidth = 1280;
    settings.dialogHeight = 800;
    dialog.LoadConfig();
    EXPECT_FALSE(dialog.chkWindow()->isChecked());
    EXPECT_EQ(dialog.cbbScreenSize()->currentText(), "1280x800");
    EXPECT_FALSE(dialog.chkMainI()->isEnabled());

    // closeWith edits three controls, then queues the click with a zero-delay single shot. The
    // click then fires inside showModal's event loop, which would otherwise wait for a user. It
    // returns showModal's result.
    auto closeWith = [&](QPushButton* button) {
        dialog.chkWindow()->setChecked(true);
        dialog.chkVBlank()->setChecked(false);
        dialog.cbbScreenSize()->setCurrentIndex(0);
        QTimer::singleShot(0, button, &QPushButton::click);
        return dialog.showModal();
    };
    // Cancel leaves every setting as loaded, despite the edits.
    EXPECT_FALSE(closeWith(dialog.BitBtn2()));
    EXPECT_TRUE(settings.fullScreen);
    EXPECT_EQ(settings.dialogWidth, 1280);

    // OK writes the boxes back. The checked window box gives fullScreen false. Index 0, 800x600 as
    // the smallest of the three injected modes, gives the width and height. No message box was
    // raised.
    EXPECT_TRUE(closeWith(dialog.BitBtn1()));
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_FALSE(settings.verticalSync);
    EXPECT_EQ(QSize(settings.dialogWidth, settings.dialogHeight), QSize(800, 600));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

// The choices are one unlimited entry plus 1, 2, 5, 10 and 20 MB/s, at 1,000,000 bytes per MB.
TEST(TFrmSetting, TheDownloadLimitIsShownKeptAndChosenBelowTheOtherControls) {
    GameSettings settings;
    settings.downloadLimit = 3'000'000; // from the file, none of the choices
    FakeDialogs dialogs;
    TFrmSetting dialog(settings, dialogs, nullptr, {});
    QComboBox& box = *dialog.cbbDownloadLimit();
    EXPECT_EQ(itemsOf(box), QStringList({"不限速", "1 MB/s", "2 MB/s", "3 MB/s", "5 MB/s",
                                         "10 MB/s", "20 MB/s"}));
    // The stored 3,000,000 has no matching choice, so it gets its own item "3 MB/s", placed in
    // order between 2 and 5, making seven items.
    EXPECT_EQ(box.currentText(), "3 MB/s");

    // Its row is below every other control, inside the dialog, overlapping none.
    const QLabel* label = dialog.findChild<QLabel*>("LabelDownloadLimit");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "下载限速:");
    // The dialog's client area runs from the origin with the fixed kClientSize.
    const QRect client(QPoint(), TFrmSetting::kClientSize);
    for (const QWidget* added : QList<const QWidget*>{label, &box}) {
        EXPECT_TRUE(client.contains(added->geometry()));
        // The row must start below the bottom of every other direct child, not only the
        // neighbouring ones.
        for (const QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other == label || other == &box)
                continue;
            EXPECT_GT(added->geometry().top(), other->geometry().bottom())
                << other->objectName().toStdString();
        }
    }
    // The OK button's place is pinned: its bottom() is 129 + 26 - 1 = 154, so the row's top must
    // be at least 155.
    EXPECT_EQ(dialog.BitBtn1()->geometry(), QRect(98, 129, 68, 26));

    auto closeWith = [&](QPushButton* button) {
        QTimer::singleShot(0, button, &QPushButton::click);
        return dialog.showModal();
    };
    // OK without touching the box keeps the limit; Cancel keeps it whatever the box shows.
    dialog.LoadConfig();
    // The extra item maps back to the exact stored value, not to a rounded choice.
    EXPECT_TRUE(closeWith(dialog.BitBtn1()));
    EXPECT_EQ(settings.downloadLimit, 3'000'000);
    dialog.LoadConfig();
    box.setCurrentIndex(box.findText("10 MB/s"));
    EXPECT_FALSE(closeWith(dialog.BitBtn2()));
    EXPECT_EQ(settings.downloadLimit, 3'000'000);
    // A choice replaces it, and the next showing lists only the choices.
    dialog.LoadConfig();
    box.setCurrentIndex(box.findText("10 MB/s"));
    EXPECT_TRUE(closeWith(dialog.BitBtn1()));
    // Choosing "10 MB/s" stores 10 × 1,000,000 bytes.
    EXPECT_EQ(settings.downloadLimit, 10'000'000);
    dialog.LoadConfig();
    // With the stored value now one of the choices, no extra item is added: six.
    EXPECT_EQ(box.count(), 6);
    EXPECT_EQ(box.currentText(), "10 MB/s");
    // Index 0, the unlimited entry, stores 0.
    box.setCurrentIndex(0);
    EXPECT_TRUE(closeWith(dialog.BitBtn1()));
    EXPECT_EQ(settings.downloadLimit, 0);
}

TEST(TFrmSetting, TheLinkTurnsBlueUnderTheMouse) {
    GameSettings settings;
    FakeDialogs dialogs;
    TFrmSetting dialog(settings, dialogs, nullptr, {});
    QLabel& link = *dialog.LabHomePath();
    // Reads the colour the label draws its text with.
    auto colour = [&] { return link.palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(), QColor(Qt::black));
    QEvent enter(QEvent::Enter);
    // sendEvent delivers the event at once, so the colour can be checked on the next line.
    QCoreApplication::sendEvent(&link, &enter);
    EXPECT_EQ(colour(), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&link, &leave);
    EXPECT_EQ(colour(), QColor(Qt::black));
    EXPECT_EQ(link.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(link.font().underline());
}
