/*
 * Builds the settings file's path from the launcher title and a folder.
 */
#include "settings/settings_file.h"

#include "platform.h"

#include <QDir>

namespace qor {

QString GetSettingsFileName(const QString& title) {
    const QString folder = QString::fromStdString(platform::settingsFolder());
    return folder.isEmpty() ? QString() : settingsFileIn(folder, title);
}

QString settingsFileIn(const QString& folder, const QString& title) {
    QString name = title + QStringLiteral(".ini");
    // Example: title "a/b\c" gives "a_b_c.ini".
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return QDir(QDir::fromNativeSeparators(folder)).filePath(name);
}

} // namespace qor
