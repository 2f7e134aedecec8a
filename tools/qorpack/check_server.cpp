// qorpack check server: retrieves the edition information and the server list of a .dat file
// as the launcher does, probes one server as a click on its tree row would, answers its
// challenge and prints how it went.
#include "command.h"
#include "headless_directory.h"

#include "model/t_server_info.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace qor::pack {

namespace {

// The launcher waits no longer for the server's first message after the answer.
constexpr int kWaitMs = 5000;

} // namespace

int checkServer(const CommandLine& line) {
    const Result<QHash<QString, QString>> options = parseOptions(line.args);
    if (!options)
        return line.usageError(options.error());
    if (options->size() != 2 || !options->contains("dat") || !options->contains("srvid"))
        return line.usageError(QStringLiteral("check server takes --dat FILE.dat --srvid ID"));
    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(options->value("dat"), &status);
    if (!dat)
        return status;

    HeadlessDirectory directory(*dat);
    if (const Status retrieved = directory.retrieve(); !retrieved)
        return exitWith(kFailed, retrieved.error());
    const QString srvid = options->value("srvid");
    TServerItem* server = nullptr;
    const TServerList& servers = directory.info().ServerList();
    for (qsizetype i = 0; i < servers.Count() && !server; ++i)
        if (servers.GetItem(i)->Fsrvid == srvid)
            server = servers.GetItem(i);
    if (!server)
        return exitWith(
            kFailed, QStringLiteral("the server list has no server with srvid \"%1\"").arg(srvid));

    const ProbeOutcome outcome = directory.probe(*server, kWaitMs);
    for (const QString& text : directory.statusLines())
        std::fprintf(stderr, "qorpack: status: %s\n", qUtf8Printable(text));
    const QJsonObject report{
        {QStringLiteral("srvid"), srvid},
        {QStringLiteral("name"), server->FDisplayName},
        {QStringLiteral("host"), outcome.host},
        {QStringLiteral("ip"), outcome.ip},
        {QStringLiteral("port"), outcome.port},
        {QStringLiteral("connected"), outcome.connected},
        {QStringLiteral("answered"), outcome.answered},
        {QStringLiteral("status"), outcome.status},
    };
    const QByteArray text = QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return outcome.connected && outcome.answered ? kOk : kFailed;
}

} // namespace qor::pack
