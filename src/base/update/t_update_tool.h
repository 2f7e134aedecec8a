// An update tool takes care of one update item: decides by MD5 whether its file must be fetched,
// fetches it into a temporary file and installs it below its target directory (a plain file is
// copied there, a zip package unpacked there). Nothing is installed unless the fetched content
// matches the item's MD5 (for a package, its file named by FileName), and no target may lie
// outside the home directory, or the resource folder for a "$" path.
#pragma once

#include "common/result.h"
#include "model/t_update_item.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qor {

using TUpdateEvent = std::function<void(TUpdateItem& UpdateItem)>;
using TPrintEvent = std::function<void(TUpdateItem& UpdateItem, const QString& Value)>;
using TProgressEvent =
    std::function<void(TUpdateItem& UpdateItem, qint64 AllSize, qint64 APosition)>;
using TUpdateItemEvent = std::function<void(TUpdateItem& UpdateItem, qint64 AllSize)>;
using TCheckNeedUpdateEvent = std::function<void(TUpdateItem& UpdateItem, bool& Need)>;

// What became of one item.
struct ToolOutcome {
    enum Kind { Current, Installed, Failed };
    Kind kind = Current;
    QString reason; // why it failed
};

// A folder path with "/" separators and a trailing "/".
QString slashedFolder(QString dir);

class TUpdateTool {
public:
    // Creates the empty temporary file ("tmp" prefix, in the system's temporary folder).
    explicit TUpdateTool(TUpdateItem& AUpdateItem);
    // Deletes the temporary file when DeleteTempFile is set, and an extraction folder that is
    // still there.
    virtual ~TUpdateTool();
    TUpdateTool(const TUpdateTool&) = delete;
    TUpdateTool& operator=(const TUpdateTool&) = delete;

    // The tool for the item's kind; none for the kinds nothing produces.
    static std::unique_ptr<TUpdateTool> CreateTool(TUpdateItem& AUpdateItem);

    // Whether the item must be fetched.
    bool CheckNeedUpdate();
    // Check, fetch, verify and install, with the status texts.
    ToolOutcome Download();
    // Installs the verified content below FullPath. Fails on a file that cannot be replaced.
    Status Setup();
    // Makes the fetched content available as files for a later move: the extracted entries of a
    // package, or the temporary file itself. Fails on a damaged package.
    Result<QStringList> ExtractFiles();
    // Whether the fetched content carries the item's MD5 (an item without one: any content),
    // the listed hex digits compared in any letter case or exactly. For a package it extracts
    // first. Fails with the reason when it does not.
    Status verifyContent(Qt::CaseSensitivity letterCase = Qt::CaseInsensitive);

    // The total the tool fetches.
    virtual qint64 Size() const = 0;
    virtual void Prepare() {}
    // Fetches the item into the temporary file; true when that gave a non-empty file.
    virtual bool DoDownload() = 0;

    // The target directory with a trailing "/"; fails when it leaves its base directory.
    Result<QString> FullPath() const;
    Result<QString> FullName() const;

    int Postion() const { return FPostion; }
    const QString& ExtractPath() const { return FExtractPath; }
    const QString& TempFileName() const { return FTempFileName; }
    TUpdateItem& UpdateItem() const { return FUpdateItem; }

    QString HomePath;
    QString ResourcePath;
    QString RARDLLFile; // carried, not used
    bool DeleteTempFile = true;
    TUpdateEvent OnBegin;
    TUpdateEvent OnEnd;
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TCheckNeedUpdateEvent OnCheckNeedUpdateEvent;

protected:
    void print(const QString& text);

    bool FFileISOk = false;
    // The MD5 of the temporary file, when the transfer computed it while the bytes arrived.
    QString fetchedMd5_;

private:
    // Unpacks the temporary file into a new extraction folder (once).
    Result<QStringList> extractPackage();

    int FPostion = 0;
    TUpdateItem& FUpdateItem;
    QString FExtractPath;
    QString FTempFileName;
    QStringList extracted_; // entries of the package, relative to FExtractPath
    bool ownsExtractPath_ = false;
    bool extractedDone_ = false;
};

// The target directory of an item: its Path ("$" under `resourcePath`, ".\" dropped, empty as
// the home itself) below `homePath`, with "/" separators and a trailing "/". Fails when the
// result climbs out of the home directory, or out of the resource folder for a "$" path.
Result<QString> updateTargetPath(const QString& path, const QString& homePath,
                                 const QString& resourcePath);

} // namespace qor
