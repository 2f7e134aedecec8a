// A file to keep up to date.
#pragma once

#include "model/tu_collection_item.h"
#include "model/update_kinds.h"

namespace qor {

class TUpdateItem : public TuCollectionItem {
public:
    explicit TUpdateItem(TuCollection* collection = nullptr) : TuCollectionItem(collection) {}

    const QString& Url() const { return FUrl; }
    void SetUrl(const QString& url) { FUrl = url; }
    // Expected MD5 of the target file (hex text).
    const QString& Code() const { return FCode; }
    void SetCode(const QString& code) { FCode = code; }
    bool Zip() const { return FZip; }
    void SetZip(bool zip) { FZip = zip; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    const QString& Path() const { return FPath; }
    void SetPath(const QString& path) { FPath = path; }
    TupDownKind DownKind() const { return FUPKind; }
    void SetDownKind(TupDownKind kind) { FUPKind = kind; }
    TutDownType DownType() const { return FDownType; }
    void SetDownType(TutDownType type) { FDownType = type; }

    // The inherited copy, and the seven fields above when the destination is an update item.
    void AssignTo(TuCollectionItem& destination) const override;

private:
    QString FUrl;
    QString FCode;
    bool FZip = false;
    QString FFileName;
    QString FPath;
    TupDownKind FUPKind = dkHttp;
    TutDownType FDownType = dtSystem;
};

} // namespace qor
