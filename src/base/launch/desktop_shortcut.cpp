/*
 * Wraps the platform shortcut call: it converts the executable path to native separators and maps
 * the call's three outcomes to a Status, logging a made shortcut or a failure.
 */
#include "launch/desktop_shortcut.h"

#include "shortcut.h"

#include <QDir>
#include <QLoggingCategory>

namespace qor {

namespace {

Q_LOGGING_CATEGORY(lcShortcut, "qor.launch")

} // namespace

Status CreateShortCut(const QString& exeName, const QString& title) {
    const platform::ShortcutResult result = platform::CreateShortCut(
        QDir::toNativeSeparators(exeName).toStdString(), title.toStdString());
    const QString path = QString::fromStdString(result.path);
    switch (result.kind) {
    case platform::ShortcutResult::Kind::Created:
        qCInfo(lcShortcut).noquote() << "desktop shortcut made:" << path;
        return {};
    // An existing shortcut is success with no log line; only Failed continues past the switch to
    // build the error.
    case platform::ShortcutResult::Kind::Exists:
        return {};
    case platform::ShortcutResult::Kind::Failed:
        break;
    }
    const QString reason = QStringLiteral("cannot make the desktop shortcut \"%1\": %2")
                               .arg(title, QString::fromStdString(result.error));
    qCWarning(lcShortcut).noquote() << reason;
    return fail(reason);
}

} // namespace qor
