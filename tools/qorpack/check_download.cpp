// qorpack check download: the launcher's own package loop (at most two transfers, each
// continuing the bytes already in the file) into a file, so that a publisher can see whether
// their download host resumes correctly.
#include "command.h"

#include "codec/md5_digest.h"
#include "net/http_access.h"
#include "update/t_down_load_file.h"

#include <QFileInfo>

#include <cstdio>

namespace qor::pack {

int checkDownload(const CommandLine& line) {
    if (line.args.size() != 3 || line.args[1] != u"-o")
        return line.usageError(QStringLiteral("check download takes URL, -o and FILE"));
    const QString url = line.args[0];
    const QString path = line.args[2];

    // The launcher's loop on a plain file: nothing is unpacked.
    HttpAccess http;
    TDownLoadFile file;
    file.SetUrl(url);
    file.SetFullName(path);
    file.SetFileName(QFileInfo(path).fileName());
    file.DownLoad(http, {});

    const QFileInfo written(path);
    QString md5;
    if (written.isFile()) {
        const Result<QString> digest = MD5File(path);
        md5 = digest.valueOr(QString());
    }
    const bool complete = file.DownFinish();
    QString reason = complete ? QString() : file.reason();
    if (!complete && reason.isEmpty())
        reason = QStringLiteral("no transfer completed");
    const QByteArray out =
        "{\"bytes\":" + QByteArray::number(written.isFile() ? written.size() : 0) +
        ",\"md5\":" + jsonText(md5) + ",\"transfers\":" + QByteArray::number(file.transfers()) +
        ",\"resumed\":" + (file.resumed() ? "true" : "false") +
        ",\"status\":" + (complete ? "\"complete\"" : "\"failed\"") +
        ",\"reason\":" + jsonText(reason) + "}\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return complete ? kOk : kFailed;
}

} // namespace qor::pack
