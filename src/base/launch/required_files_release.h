// Release of the required files a .dat carries into the game directory (ReleaseRequiredFiles):
// each entry lands in its directory (a leading "$" means the server's resource folder), is
// inflated when compressed, and a ".zip" target is unpacked beside itself. A failing entry is
// reported and the next one is read from its own place. A directory or file name that climbs out
// of the game directory is refused, and an existing file is replaced only by complete content.
#pragma once

#include "common/result.h"
#include "datfile/dat_layout.h"
#include "datfile/required_files.h"

#include <QList>
#include <QString>

#include <optional>

class QIODevice;

namespace qor {

class IStatusLine;

struct RequiredFilesPlace {
    QString gameDir;   // the game directory
    QString resFolder; // the server's resource folder (ResFolder), relative to the game directory
};

struct RequiredFileOutcome {
    QString dir;    // the entry's directory text as stored
    QString name;   // its file name as stored
    QString target; // where it goes, relative to the game directory, with "/"
    bool written = false;
    QString reason;    // why it was not written; empty when it was
    QStringList notes; // what went wrong after writing (a ".zip" that did not unpack fully)
};

// `dat` holds the entries' data at the offsets the list gives.
QList<RequiredFileOutcome> ReleaseRequiredFiles(QIODevice& dat,
                                                const QList<RequiredFileEntry>& entries,
                                                const RequiredFilesPlace& place);

// The release step of the start button: reads the .dat afresh (in the form decided at start-up)
// and, when it carries required files, shows "开始释放必备文件...", releases them and shows
// "释放必备文件完成...". Fails, releasing nothing, when the .dat cannot be read or is damaged.
class RequiredFilesRelease {
public:
    explicit RequiredFilesRelease(IStatusLine& status) : status_(status) {}

    Result<QList<RequiredFileOutcome>> run(const QString& datPath, std::optional<ExeForm> form,
                                           const RequiredFilesPlace& place);

private:
    IStatusLine& status_;
};

} // namespace qor
