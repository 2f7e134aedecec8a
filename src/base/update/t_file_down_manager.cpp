/*
 * Keeps one entry per file name under its upper-case form as the key, so Add ignores a repeat in
 * any letter case and Find looks up the same key.
 */
#include "update/t_file_down_manager.h"

namespace qor {

void TFileDownManager::Add(const QString& FileName, const QString& Url, TupDownKind DownKind,
                           bool Zip, bool MiniServer, const QString& Path) {
    const QString key = FileName.toUpper();
    if (FFiles.contains(key))
        return;
    FFiles.insert(key, TFileItem{key, ftNormal, Url, Path, Zip, MiniServer, DownKind});
}

const TFileItem* TFileDownManager::Find(const QString& FileName) const {
    const auto it = FFiles.constFind(FileName.toUpper());
    return it == FFiles.constEnd() ? nullptr : &*it;
}

} // namespace qor
