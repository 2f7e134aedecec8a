/*
 * Renames the game executable that a package brought to the client's name; clientExeName gives
 * that name relative to the game directory.
 */
#include "update/modify_exe_file_name.h"

#include "launch/pe_version.h"
#include "update/download_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qor {

QString clientExeName(bool cocosClient) {
    return cocosClient ? QStringLiteral("QorCoCos/CocosPc_release.exe")
                       : QStringLiteral("QorVelto/GameClient.exe");
}

void ModifyExeFileName(const QString& dir) {
    // The name is appended to `dir` directly, so `dir` must end with a separator. The target is
    // always the non-CoCos client.
    const QString target = dir + clientExeName(false);
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : files) {
        const QString path = info.absoluteFilePath();
        // Upper-casing makes ".exe", ".EXE" and ".Exe" all pass, and the existence check drops an
        // entry gone since the listing.
        if (!info.fileName().toUpper().endsWith(u".EXE") || !QFile::exists(path))
            continue;
        // "game Module" is never the launcher's "游戏登陆器": one test says both.
        if (GetFileDescription(path) != u"game Module")
            continue;
        // QFile::rename never replaces an existing target.
        if (QFile::rename(path, target))
            qCInfo(lcDownload, "renamed %s to %s", qUtf8Printable(path), qUtf8Printable(target));
        else
            qCInfo(lcDownload, "cannot rename %s to %s", qUtf8Printable(path),
                   qUtf8Printable(target));
    }
}

} // namespace qor
