// qorpack check edition: fetches the edition information and the server list of a .dat file
// as the launcher does and prints what the launcher's model makes of them.
#include "command.h"
#include "headless_directory.h"

#include "model/t_server_info.h"
#include "model/whitelist.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace qor::pack {

namespace {

// Servers are listed in list order with the model's fields under short names, followed by the
// whitelist entries and selected extras from the edition information and the server list.
QJsonObject report(const TServerInfo& info, const Whitelist& whitelist) {
    QJsonArray servers;
    for (qsizetype i = 0; i < info.ServerList().Count(); ++i) {
        const TServerItem& s = *info.ServerList().GetItem(i);
        servers.append(QJsonObject{
            {QStringLiteral("group"), s.FGroupName},
            {QStringLiteral("name"), s.FDisplayName},
            {QStringLiteral("host"), s.FHost},
            {QStringLiteral("gfhost"), s.FGFHost},
            {QStringLiteral("port"), s.FPort},
            {QStringLiteral("proxyport"), s.FProxyport},
            {QStringLiteral("state"), s.FState},
            {QStringLiteral("srvid"), s.Fsrvid},
            {QStringLiteral("mainsrvid"), s.FMainsrvid},
            {QStringLiteral("resHost"), s.FResHost},
            {QStringLiteral("resPort"), s.FResPort},
            {QStringLiteral("cocospc"), s.FCoCosPc},
            {QStringLiteral("pcSuffix"), s.FPcUrlsuffix},
            {QStringLiteral("cocosSuffix"), s.FcoCosPcUrlsuffix},
        });
    }
    // The edition extras come from Modinfo, the list extras from Srvlist.
    const EditionExtras& edition = info.Modinfo().extras;
    const ServerListExtras& list = info.Srvlist().extras;
    return QJsonObject{
        {QStringLiteral("servers"), servers},
        {QStringLiteral("whitelist"), QJsonArray::fromStringList(whitelist.entries())},
        {QStringLiteral("subModID"), edition.subModId},
        {QStringLiteral("logo"), QJsonObject{{QStringLiteral("url"), edition.logoMiniUrl},
                                             {QStringLiteral("name"), edition.logoMiniName}}},
        {QStringLiteral("custom"),
         QJsonObject{{QStringLiteral("copyright1_pc"), list.copyright1Pc},
                     {QStringLiteral("copyright2_pc"), list.copyright2Pc},
                     {QStringLiteral("visible"), list.ageTipsVisible},
                     {QStringLiteral("clickTips"), list.ageTipsClickTips}}},
    };
}

// Returns readDat's status when the .dat cannot be read, and kFailed with the error when retrieval
// fails. Otherwise it prints the report to stdout and returns kOk.
int check(const QString& datPath) {
    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(datPath, &status);
    if (!dat)
        return status;
    HeadlessDirectory directory(*dat);
    if (const Status retrieved = directory.retrieve(); !retrieved)
        return exitWith(kFailed, retrieved.error());
    // The note goes to stderr, so stdout carries only the JSON report.
    if (directory.usesLocalServers())
        std::fputs("qorpack: the .dat names no edition address: the launcher shows its local test "
                   "servers\n",
                   stderr);
    const QByteArray text = QJsonDocument(report(directory.info(), directory.whitelist()))
                                .toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kOk;
}

} // namespace

int checkEdition(const CommandLine& line) {
    // Exactly two arguments in this order: the file before "--dat", or any extra option, is a
    // usage error.
    if (line.args.size() != 2 || line.args[0] != u"--dat")
        return line.usageError(QStringLiteral("check edition takes --dat FILE.dat"));
    return check(line.args[1]);
}

} // namespace qor::pack
