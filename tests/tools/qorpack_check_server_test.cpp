// qorpack check server against qordev's directory and game servers: the launcher's retrieval and
// probe end to end, on loopback.
#include "dat_fixture.h"
#include "document_server.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"

#include "common/texts.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

QJsonObject server(const char* name, const char* srvid, int state, const char* game = "ok") {
    return {{"srvname", name}, {"tag", 1},       {"srvid", srvid},
            {"mainsrvid", 1},  {"state", state}, {"srvip", "127.0.0.1"},
            {"port", 0},       {"game", game}};
}

QJsonObject directoryConfig() {
    // The proxied entry names "localhost" and carries a proxyport. The expected case connects to
    // that host on the listed "proxyport" rather than on "port".
    QJsonObject proxied = server("代理", "2", 2);
    proxied["srvip"] = "localhost";
    proxied["proxyport"] = 0;
    // qordev keeps a port where nothing listens.
    QJsonObject refused = server("关闭", "5", 2, "none");
    return {
        {"ip", QJsonObject{{"address", "198.51.100.1"}}},
        {"directory",
         QJsonObject{{"srvRoot", "root.test"},
                     {"whitelist", QJsonArray{"203.0.113.7"}},
                     {"groups", QJsonArray{QJsonObject{{"name", "A"}, {"tag", 1}}}},
                     {"servers", QJsonArray{server("正常", "1", 2), proxied, server("维护", "3", 4),
                                            server("断开", "4", 2, "drop"), refused,
                                            server("编号", "6a", 2), server("内测", "7", 5)}}}}};
}

// Missing addresses become empty URLs through QStringList::value, so a one-address list leaves
// ServerListURL2 and ServerListURL3 empty. The record's GameId 77, AppKey and appid 1001 are the
// same in every .dat written here; only the addresses and the extension vary.
QString writeDat(const QTemporaryDir& dir, const QString& name, const QStringList& addresses,
                 const QJsonObject& extension) {
    DatContents contents;
    contents.record = recordWith({{ExeField::GameId, QStringLiteral("77")},
                                  {ExeField::AppKey, QStringLiteral("demo-app-key")},
                                  {ExeField::ServerListURL, addresses.value(0)},
                                  {ExeField::ServerListURL2, addresses.value(1)},
                                  {ExeField::ServerListURL3, addresses.value(2)}},
                                 {{ExeField::appid, 1001}});
    contents.extension = extension;
    const QString path = dir.filePath(name);
    writeFile(path, buildOrFail(contents));
    return path;
}

// Runs the built qorpack once. The caller compares its exit code and the single JSON object it
// prints on stdout.
ToolRun checkServer(const QString& dat, const QString& srvid) {
    return runTool(qor::test::builtProgram("qorpack"),
                   {"check", "server", "--dat", dat, "--srvid", srvid});
}

// The ports of the served list by server id.
QHash<QString, QJsonObject> listedServers(const QordevRunner& dev) {
    // Asks qordev's own list endpoint directly, without going through the launcher's retrieval.
    // The result is keyed by srvid as text, so "6a" stays a distinct key.
    httplib::Client client("127.0.0.1", dev.port());
    const httplib::Result list = client.Get("/srvlist");
    QHash<QString, QJsonObject> servers;
    // A failed request yields an empty hash, which the size check of 7 in the test then reports.
    if (!list)
        return servers;
    for (const QJsonValue& s :
         QJsonDocument::fromJson(QByteArray::fromStdString(list->body))["serverData"].toArray())
        servers.insert(s["srvid"].toString(), s.toObject());
    return servers;
}

} // namespace

// All cases share one qordev. The challenge log checked at the end therefore follows the order of
// `cases`, so adding or reordering cases changes the expected outcome list.
TEST(QorpackCheckServer, ProbesAsTheTreeDoesAgainstQordev) {
    DocumentServer whitelistedPage(
        std::map<std::string, std::string>{{"/ip", "<html><h2>203.0.113.7</h2></html>"}});
    QordevRunner dev(directoryConfig());
    const QHash<QString, QJsonObject> listed = listedServers(dev);
    // Every port lookup below reads from `listed`; a server missing here would make its expected
    // port 0.
    ASSERT_EQ(listed.size(), 7);
    QTemporaryDir dir;
    // The first two addresses fail (an error page, a portal's HTML): the third is used.
    const QStringList addresses{dev.url("/edition/broken"), dev.url("/edition/portal"),
                                dev.url("/edition")};
    const QJsonObject extension{{"ip_page", dev.url("/ip")}};
    const QString dat = writeDat(dir, "plain.dat", addresses, extension);
    const QString whitelisted =
        writeDat(dir, "whitelisted.dat", addresses, {{"ip_page", whitelistedPage.url("/ip")}});
    // Same addresses and ip page as the plain .dat, plus a handshake_key2 the server does not
    // share. The probe of srvid 1 then reaches the server but gets a wrong answer.
    QJsonObject otherKeys = extension;
    otherKeys["handshake_key2"] = "not the server's key";
    const QString wrongKey = writeDat(dir, "wrongkey.dat", addresses, otherKeys);

    // Ports are read as text and converted with toInt, so an absent srvid or key gives 0.
    const auto port = [&](const char* srvid, const char* key) {
        return listed.value(srvid).value(key).toString().toInt();
    };
    struct Case {
        const char* name;
        QString dat;
        const char* srvid;
        int exitCode;
        bool connected;
        bool answered;
        QString status;
        QString host;
        int port;
    };
    const QString good = texts::kServerGood.toString();
    // For example, srvid 3 (state 4) ends with the maintenance text and exit 1 through the plain
    // .dat. Through the whitelisted .dat it is probed like any other server. Srvid "6a" expects
    // kChooseServer and port 0. "A wrong answer" is answered but not connected.
    const Case cases[] = {
        {"a game server", dat, "1", 0, true, true, good, "127.0.0.1", port("1", "port")},
        {"a protected address with a proxy port", dat, "2", 0, true, true, good, "localhost",
         port("2", "proxyport")},
        {"maintenance", dat, "3", 1, false, false, texts::kServerMaintenance.toString(),
         "127.0.0.1", port("3", "port")},
        {"maintenance, white-listed", whitelisted, "3", 0, true, true, good, "127.0.0.1",
         port("3", "port")},
        {"a server that ends the connection after the answer", dat, "4", 1, false, true,
         texts::kConnectionDropped.toString(), "127.0.0.1", port("4", "port")},
        {"a refused connection", dat, "5", 1, false, false, texts::kCannotConnect.toString(),
         "127.0.0.1", port("5", "port")},
        {"a server id that is no number", dat, "6a", 1, false, false,
         texts::kChooseServer.toString(), "127.0.0.1", 0},
        {"a wrong answer", wrongKey, "1", 1, false, true, texts::kConnectionDropped.toString(),
         "127.0.0.1", port("1", "port")},
        {"state 5, white-listed", whitelisted, "7", 0, true, true, good, "127.0.0.1",
         port("7", "port")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = checkServer(c.dat, c.srvid);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        const QJsonObject expected{
            {"srvid", c.srvid},       {"name", listed.value(c.srvid).value("srvname")},
            {"host", c.host},         {"ip", c.port ? "127.0.0.1" : ""},
            {"port", c.port},         {"connected", c.connected},
            {"answered", c.answered}, {"status", c.status}};
        // Whole objects are compared, so an extra or missing key in qorpack's output fails the
        // case.
        EXPECT_EQ(QJsonDocument::fromJson(run.out).object(), expected) << run.out.toStdString();
    }

    // qordev checked every answer with the same keys: the wrong key's is the only wrong one.
    QStringList outcomes;
    // Only challenge events count. Maintenance without whitelist, the refused port and "6a" never
    // reach a challenge, so they are absent. Srvid 4 answers correctly before dropping, so it
    // shows "4:correct". The wrong key's run on srvid 1 is the single "1:wrong".
    for (const QJsonObject& entry : dev.requests())
        if (entry["event"] == "challenge")
            outcomes << entry["srvid"].toString() + ":" + entry["outcome"].toString();
    EXPECT_EQ(outcomes, (QStringList{"1:correct", "2:correct", "3:correct", "4:correct", "1:wrong",
                                     "7:correct"}));
}

// A fresh qordev is used, and this .dat lists one edition address and qordev's non-whitelisted ip
// page.
TEST(QorpackCheckServer, UnknownServersDamagedFilesAndUsage) {
    QordevRunner dev(directoryConfig());
    QTemporaryDir dir;
    const QString dat =
        writeDat(dir, "plain.dat", {dev.url("/edition")}, {{"ip_page", dev.url("/ip")}});
    // Hidden in state 5 for a player outside the whitelist, and an id nobody has.
    for (const char* srvid : {"7", "999"}) {
        // Both a state-5 server seen from outside the whitelist and an unconfigured id end with
        // exit 1, nothing on stdout, and the same "no server with srvid" reason.
        const ToolRun run = checkServer(dat, srvid);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("no server with srvid")) << run.err.toStdString();
    }
    // The only address is the portal page, the same one the first test lists as failing, so
    // retrieval yields no edition and the run ends with exit 1.
    const ToolRun noEdition =
        checkServer(writeDat(dir, "none.dat", {dev.url("/edition/portal")}, {}), "1");
    EXPECT_EQ(noEdition.exitCode, 1);
    EXPECT_TRUE(noEdition.err.contains("no edition information")) << noEdition.err.toStdString();

    writeFile(dir.filePath("damaged.dat"), "not a dat file");
    // A file that is not a .dat gives exit 2. Omitting --srvid or --dat is a usage error, exit 64.
    EXPECT_EQ(checkServer(dir.filePath("damaged.dat"), "1").exitCode, 2);
    EXPECT_EQ(
        runTool(qor::test::builtProgram("qorpack"), {"check", "server", "--dat", dat}).exitCode,
        64);
    EXPECT_EQ(
        runTool(qor::test::builtProgram("qorpack"), {"check", "server", "--srvid", "1"}).exitCode,
        64);
}
