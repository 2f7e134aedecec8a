// The on-demand file registry: the start button registers here the update list's files that
// are fetched only when needed. One registry lives as long as the process.
#pragma once

#include "model/update_kinds.h"

#include <QHash>
#include <QString>

namespace qor {

enum TFileState : quint8 { ftNormal, ftDowning, ftDowned };

struct TFileItem {
    QString FileName; // upper case: the key
    TFileState State = ftNormal;
    QString Url;
    QString Path;
    bool Zip = false;
    bool MiniServer = false;
    TupDownKind DownKind = dkHttp;
};

class TFileDownManager {
public:
    // The first registration of a file name (in any letter case) wins; later ones are ignored.
    void Add(const QString& FileName, const QString& Url, TupDownKind DownKind, bool Zip,
             bool MiniServer, const QString& Path);
    // The item registered under the file name in any letter case; nothing when there is none.
    // Valid until the next Add.
    const TFileItem* Find(const QString& FileName) const;
    qsizetype count() const { return FFiles.size(); }

private:
    QHash<QString, TFileItem> FFiles;
};

} // namespace qor
