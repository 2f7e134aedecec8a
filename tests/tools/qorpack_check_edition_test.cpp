/*
 * Runs "qorpack check edition" on .dat files built by writeDat and compares its stdout JSON and
 * stderr with what is expected. The record carries up to three edition addresses, and
 * DocumentServer instances serve the edition documents and the server list kList, so the tool goes
 * from record to edition, from the edition's srvlist to the server list, and prints servers,
 * whitelist, sub-mod id, logo and custom fields. The tests cover a state-5 server that is listed
 * only with a white-listed address, a table of failures with their exit codes, and the local test
 * servers used when the record names no address.
 */
#include "dat_fixture.h"
#include "document_server.h"
#include "process_runner.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Runs the built qorpack's "check edition" on the given .dat.
ToolRun checkEdition(const QString& datPath) {
    return runTool(qor::test::builtProgram("qorpack"), {"check", "edition", "--dat", datPath});
}

// addresses.value(i) gives an empty string past the end of the list, so with fewer than three
// addresses the later URL fields are empty; the extension is set only when non-empty.
QString writeDat(const QTemporaryDir& dir, const QStringList& addresses,
                 const QJsonObject& extension = {}) {
    DatContents contents;
    contents.record = recordWith({{ExeField::GameId, QStringLiteral("12")},
                                  {ExeField::ServerListURL, addresses.value(0)},
                                  {ExeField::ServerListURL2, addresses.value(1)},
                                  {ExeField::ServerListURL3, addresses.value(2)}});
    if (!extension.isEmpty())
        contents.extension = extension;
    // The same file name on every call, so each case overwrites the .dat before it.
    const QString path = dir.filePath(QStringLiteral("launcher.dat"));
    writeFile(path, buildOrFail(contents));
    return path;
}

// One modData entry with gameid "7" whose srvlist is listUrl and whose only sub-mod, sub-9, has a
// logo_mini.
std::string edition(const QString& listUrl) {
    return QStringLiteral(R"({"resUrl_pc": "http://first/", "modData": [{"gameid": "7",
      "srvlist": "%1", "subMod": [{"id": "sub-9",
      "logo_mini": {"url": "http://logo.example/m.png", "name": "mini"}}]}]})")
        .arg(listUrl)
        .toStdString();
}

// Three groups and three servers whose fields mix strings and numbers, including the port "abc";
// the expected rows show how each field is converted.
const char* kList = R"({"srvRoot": "root.example", "whitelist": [" 10.0.0.9 "],
  "custom": {"hideCopyright": 1, "copyright1_pc": "版权一", "copyright2_pc": "版权二",
             "agetipsImage": {"visible": 1, "clickTips": "适龄提示"}},
  "serverGroup": [{"name": "双线", "tag": 1}, {"name": "电信", "tag": 1}, {"name": "网通", "tag": 2}],
  "serverData": [
    {"srvname": "青云一区", "tag": 1, "srvid": "101", "mainsrvid": 12, "port": "7000",
     "proxyport": "7100", "state": "2", "srvip": "gf.example", "srvcocospc": 2,
     "pc_urlsuffix": "pc1", "three_urlsuffix": "c1"},
    {"srvname": "维护服", "tag": 2, "srvid": "102", "mainsrvid": 13, "port": "7001", "state": 5},
    {"srvname": "新服", "tag": 2, "srvid": "103", "mainsrvid": "14", "port": "abc",
     "state": 1}]})";

} // namespace

TEST(QorpackCheckEdition, PrintsTheServersOfTheFirstEditionThatLoads) {
    // /empty answers {} with no modData, and /ip is an HTML page carrying the white-listed
    // address.
    DocumentServer server({{"/empty", "{}"}, {"/list", kList}, {"/ip", "<html><h2>10.0.0.9</h2>"}});
    DocumentServer editions({{"/mod", edition(server.url("/list"))}});
    QTemporaryDir dir;

    // Builds one expected server; resHost and resPort are the same in every row, and resHost
    // equals the extension's resource_ip.
    const auto row = [](const char* group, const char* name, const char* host, const char* gfhost,
                        int port, int proxyport, int state, const char* srvid,
                        const char* mainsrvid, int cocospc, const char* pc, const char* cocos) {
        return QJsonObject{
            {"group", group},           {"name", name},        {"host", host},
            {"gfhost", gfhost},         {"port", port},        {"proxyport", proxyport},
            {"state", state},           {"srvid", srvid},      {"mainsrvid", mainsrvid},
            {"resHost", "10.20.30.40"}, {"resPort", 8001},     {"cocospc", cocospc},
            {"pcSuffix", pc},           {"cocosSuffix", cocos}};
    };
    // Tag 1 belongs to two groups, so this server shows up once under each, as first and as its
    // copy second. host joins "s", mainsrvid 12 and "-" to srvRoot, giving s12-root.example, and
    // the string port "7000" becomes 7000.
    const QJsonObject first = row("双线", "青云一区", "s12-root.example", "gf.example", 7000, 7100,
                                  2, "101", "12", 2, "pc1", "c1");
    QJsonObject second = first;
    second["group"] = "电信";
    // With no proxyport, srvip or srvcocospc in the list, the row holds -1, an empty gfhost and 0.
    const QJsonObject maintained =
        row("网通", "维护服", "s13-root.example", "", 7001, -1, 5, "102", "13", 0, "", "");
    // The port "abc" is not a number and becomes -1, and the string mainsrvid "14" still gives
    // s14-root.example.
    const QJsonObject newest =
        row("网通", "新服", "s14-root.example", "", -1, -1, 1, "103", "14", 0, "", "");

    // The server in state 5 is listed only when the address page reports a white-listed
    // address for the player.
    for (const bool addressKnown : {false, true}) {
        SCOPED_TRACE(addressKnown ? "white-listed address" : "no address page");
        // Expected back as every row's resHost.
        QJsonObject extension{{"resource_ip", "10.20.30.40"}};
        // Without the address page, nothing answers on port 1 of localhost and the player's
        // address stays unknown.
        extension["ip_page"] =
            addressKnown ? server.url("/ip") : QStringLiteral("http://127.0.0.1:1/");
        // The first address answers without "modData", so the second one is used.
        const QString dat = writeDat(dir, {server.url("/empty"), editions.url("/mod")}, extension);
        const ToolRun run = checkEdition(dat);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

        const QJsonObject expected{
            {"servers", addressKnown ? QJsonArray{first, second, maintained, newest}
                                     : QJsonArray{first, second, newest}},
            {"whitelist", QJsonArray{"10.0.0.9"}},
            {"subModID", "sub-9"},
            {"logo", QJsonObject{{"url", "http://logo.example/m.png"}, {"name", "mini"}}},
            {"custom", QJsonObject{{"copyright1_pc", "版权一"},
                                   {"copyright2_pc", "版权二"},
                                   {"visible", 1},
                                   {"clickTips", "适龄提示"}}},
        };
        // The whole object is compared, so any extra or missing key fails.
        EXPECT_EQ(QJsonDocument::fromJson(run.out).object(), expected) << run.out.toStdString();
    }
}

TEST(QorpackCheckEdition, FailuresTable) {
    // Each path answers with a different wrong document: {} without modData, HTML, modData without
    // srvlist, and a list without serverData.
    DocumentServer server({{"/empty", "{}"},
                           {"/html", "<html><body>portal</body></html>"},
                           {"/nolist", R"({"modData": [{"gameid": "7", "subMod": []}]})"},
                           {"/list", R"({"serverGroup": []})"}});
    DocumentServer editions({{"/mod", edition(server.url("/list"))}});
    struct Case {
        const char* name;
        QStringList addresses;
        int exitCode;
        QStringList reasons;
    };
    const Case cases[] = {
        {"no address answers with an edition",
         {"http://127.0.0.1:1/", "file:///etc/hostname", server.url("/empty")},
         1,
         {"no edition information", "127.0.0.1:1", "not an http or https address", "\"modData\""}},
        {"an edition without a server list address",
         {server.url("/nolist")},
         1,
         {"names no server list"}},
        // A 404 page and an HTML page are no edition information: the next address is asked.
        {"a 404 page and an HTML page move on to the next address",
         {server.url("/missing"), server.url("/html"), server.url("/nolist")},
         1,
         {"names no server list"}},
        {"a server list without serverData", {editions.url("/mod")}, 1, {"\"serverData\""}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = checkEdition(writeDat(dir, c.addresses));
        EXPECT_EQ(run.exitCode, c.exitCode);
        // On failure stdout stays empty, and all the reasons go to stderr.
        EXPECT_TRUE(run.out.isEmpty());
        for (const QString& reason : c.reasons)
            EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
    }

    writeFile(dir.filePath("damaged.dat"), "not a dat file");
    // A damaged .dat gives 2, an absent one 1, the same split as in the other check commands.
    EXPECT_EQ(checkEdition(dir.filePath("damaged.dat")).exitCode, 2);
    EXPECT_EQ(checkEdition(dir.filePath("absent.dat")).exitCode, 1);
}

TEST(QorpackCheckEdition, ADatWithoutAddressesShowsTheLocalTestServers) {
    QTemporaryDir dir;
    // With no address at all, the three local test servers on port 7000 are listed and stderr says
    // so.
    const ToolRun run = checkEdition(writeDat(dir, {}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList names;
    for (const QJsonValue& server : QJsonDocument::fromJson(run.out)["servers"].toArray())
        names << server["group"].toString() + "/" + server["name"].toString();
    EXPECT_EQ(names, (QStringList{"本地测试/本地测试(127.0.0.1:7000)",
                                  "本地测试/本地测试(192.168.0.1:7000)",
                                  "本地测试/本地测试(192.168.1.1:7000)"}));
    EXPECT_TRUE(run.err.contains("local test servers"));
}
