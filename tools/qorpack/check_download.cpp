// qorpack check download: the launcher's own package loop (at most two transfers, each
// continuing the bytes already in the file; a large file served with ranges over several
// connections) into a file, so that a publisher can see whether their download host resumes
// correctly and how fast it serves.
#include "command.h"

#include "codec/md5_digest.h"
#include "net/http_access.h"
#include "update/t_down_load_file.h"

#include <QFileInfo>

#include <cstdio>

namespace qor::pack {

namespace {

// A whole number of at least `least`.
std::optional<qint64> count(const QString& text, qint64 least) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= least ? std::optional(value) : std::nullopt;
}

} // namespace

int checkDownload(const CommandLine& line) {
    if (line.args.size() < 3 || line.args[1] != u"-o")
        return line.usageError(QStringLiteral("check download takes URL, -o and FILE"));
    const QString url = line.args[0];
    const QString path = line.args[2];
    const Result<QHash<QString, QString>> options = parseOptions(line.args.mid(3));
    if (!options)
        return line.usageError(options.error());
    TransferOptions transfer;
    for (auto it = options->begin(); it != options->end(); ++it) {
        if (it.key() == u"limit") {
            const std::optional<qint64> limit = count(it.value(), 0);
            if (!limit)
                return line.usageError(QStringLiteral("--limit takes bytes per second"));
            transfer.rateLimit = *limit;
        } else if (it.key() == u"connections") {
            const std::optional<qint64> connections = count(it.value(), 1);
            if (!connections || *connections > 32)
                return line.usageError(QStringLiteral("--connections takes 1 to 32"));
            transfer.connections = int(*connections);
        } else {
            return line.usageError(QStringLiteral("check download takes no --%1").arg(it.key()));
        }
    }

    // The launcher's loop on a plain file: nothing is unpacked.
    HttpAccess http;
    TDownLoadFile file;
    file.SetUrl(url);
    file.SetFullName(path);
    file.SetFileName(QFileInfo(path).fileName());
    file.DownLoad(http, transfer);

    const QFileInfo written(path);
    const bool complete = file.DownFinish();
    // The digest computed during the transfer; read from the file when there is none.
    QString md5 = complete ? file.md5() : QString();
    if (md5.isEmpty() && written.isFile())
        md5 = MD5File(path).valueOr(QString());
    QString reason = complete ? QString() : file.reason();
    if (!complete && reason.isEmpty())
        reason = QStringLiteral("no transfer completed");
    const QByteArray out =
        "{\"bytes\":" + QByteArray::number(written.isFile() ? written.size() : 0) +
        ",\"md5\":" + jsonText(md5) + ",\"transfers\":" + QByteArray::number(file.transfers()) +
        ",\"resumed\":" + (file.resumed() ? "true" : "false") +
        ",\"status\":" + (complete ? "\"complete\"" : "\"failed\"") +
        ",\"reason\":" + jsonText(reason) +
        ",\"connections\":" + QByteArray::number(file.connections()) +
        ",\"fetched\":" + QByteArray::number(file.fetched()) + "}\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return complete ? kOk : kFailed;
}

} // namespace qor::pack
