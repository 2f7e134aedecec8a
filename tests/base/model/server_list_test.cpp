/*
 * Loads server-list documents and checks the flat rows through rowsOf, the parsed groups through
 * groupsOf, and the launcher state. A server joins every group with the same tag, and a server in
 * state 5 is kept only when the public address is in the document's whitelist; the address is
 * asked for only when such a server exists. Parsing, the whitelist check and appending rows are
 * separate steps of TServerInfo. A failing load keeps the fields it read before the failure and
 * leaves the existing rows untouched.
 */
#include "model_fixture.h"

#include "model/load_error.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Groups A and B share tag 1, so x and z appear under both, and a tag may be a number or numeric
// text. The untagged server and the one whose tag no group has appear nowhere.
const char* kTwoGroupsOneTag = R"({"srvRoot": "root",
  "serverGroup": [{"name": "A", "tag": 1}, {"name": "B", "tag": 1}, {"name": "C", "tag": 2}],
  "serverData": [
    {"srvname": "x", "tag": 1, "mainsrvid": 1, "port": "7000", "state": "2"},
    {"srvname": "y", "tag": 2, "mainsrvid": 2, "port": 7001, "state": 1},
    {"srvname": "z", "tag": "1", "mainsrvid": "3", "port": "7002", "state": "3"},
    {"srvname": "untagged", "mainsrvid": 4, "port": "7003", "state": "2"},
    {"srvname": "stray", "tag": 9, "mainsrvid": 5, "port": "7004", "state": "2"}]})";

// Server m is in state 5; one whitelist entry is padded with spaces and the other is blank.
const char* kHiddenServer = R"({"srvRoot": "r", "whitelist": [" 10.0.0.9 ", "  "],
  "serverGroup": [{"name": "G", "tag": 3}],
  "serverData": [{"srvname": "m", "tag": 3, "mainsrvid": 1, "port": "1", "state": 5},
                 {"srvname": "n", "tag": 3, "mainsrvid": 2, "port": "2", "state": "2"}]})";

// The same servers, with m's state given as the text "5" and with no whitelist.
const char* kHiddenServerNoWhitelist = R"({"srvRoot": "r",
  "serverGroup": [{"name": "G", "tag": 3}],
  "serverData": [{"srvname": "m", "tag": 3, "mainsrvid": 1, "port": "1", "state": "5"},
                 {"srvname": "n", "tag": 3, "mainsrvid": 2, "port": "2", "state": "2"}]})";

// Brings a whitelist entry and no servers.
const char* kWhitelistOnly = R"({"whitelist": ["10.0.0.9"], "serverGroup": [], "serverData": []})";

// Port and state are not numbers, and the second server has a null tag and nothing else; it still
// lands in the group with tag 0.
const char* kOddNumbers = R"({"srvRoot": "root", "serverGroup": [{"name": "G", "tag": 0}],
  "serverData": [{"srvname": "odd", "tag": 0, "mainsrvid": 7, "port": "abc", "state": "new"},
                 {"srvname": "nothing", "tag": null}]})";

} // namespace

TEST(ServerList, LoadsTheRowsOfEachDocumentTable) {
    struct Case {
        const char* name;
        std::vector<const char*> documents; // loaded one after another into one model
        QString ip;
        QStringList rows;
    };
    // Rows accumulate across loads. In the reload case, the whitelist read by the middle document
    // carries over, so the third load adds m before n. Each host is "s", then mainsrvid, then "-",
    // then srvRoot: mainsrvid 1 with srvRoot "root" gives s1-root.
    const Case cases[] = {
        {"a tag matching two groups lists the server under each",
         {kTwoGroupsOneTag},
         "",
         {"A/x s1-root:7000 2", "A/z s3-root:7002 3", "B/x s1-root:7000 2", "B/z s3-root:7002 3",
          "C/y s2-root:7001 1"}},
        {"state 5 is hidden from an address outside the whitelist",
         {kHiddenServer},
         "10.0.0.1",
         {"G/n s2-r:2 2"}},
        {"state 5 is shown to a white-listed address (entries are trimmed)",
         {kHiddenServer},
         "10.0.0.9",
         {"G/m s1-r:1 5", "G/n s2-r:2 2"}},
        {"an unknown address never matches, not even a blank entry",
         {kHiddenServer},
         "",
         {"G/n s2-r:2 2"}},
        {"the same list reloaded after the whitelist grew includes the server",
         {kHiddenServerNoWhitelist, kWhitelistOnly, kHiddenServerNoWhitelist},
         "10.0.0.9",
         {"G/n s2-r:2 2", "G/m s1-r:1 5", "G/n s2-r:2 2"}},
        {"non-numeric port and state give -1; the host is built from mainsrvid and srvRoot",
         {kOddNumbers},
         "",
         {"G/odd s7-root:-1 -1", "G/nothing s0-root:-1 -1"}},
        {"text that is no JSON object appends nothing",
         {kHiddenServer, "not json", "[1, 2]"},
         "",
         {"G/n s2-r:2 2"}},
        {"an empty text changes nothing", {kHiddenServer, ""}, "", {"G/n s2-r:2 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture m;
        // Each case gets its own model and an address that always returns the case's IP; an empty
        // IP counts as unknown.
        FixedAddress address(c.ip);
        for (const char* document : c.documents)
            m.loadServerList(QString::fromUtf8(document), &address);
        EXPECT_EQ(rowsOf(m.info), c.rows);
    }
}

TEST(ServerList, TheParseAsksNothingAndTheWhitelistCheckIsAStepOfItsOwn) {
    TServerInfo info;
    // parseServerList alone asks for no address. It records that a state-5 server is waiting and
    // keeps the whitelist entries untrimmed.
    info.parseServerList(QString::fromUtf8(kHiddenServer));
    EXPECT_TRUE(info.Srvlist().needsWhitelistCheck());
    EXPECT_EQ(info.Srvlist().extras.whitelist, QStringList({" 10.0.0.9 ", "  "}));
    EXPECT_EQ(groupsOf(info.Srvlist()), QStringList({"G[m,n]"})); // the waiting server is listed

    // Rows appended without the check leave the waiting server out, as for an unknown address.
    TServerInfo unchecked;
    unchecked.parseServerList(QString::fromUtf8(kHiddenServer));
    // appendServerRows without applyWhitelist treats the waiting server as refused.
    unchecked.appendServerRows();
    EXPECT_EQ(rowsOf(unchecked), QStringList({"G/n s2-r:2 2"}));

    // applyWhitelist(true) admits the waiting server and clears the pending flag.
    info.Srvlist().applyWhitelist(true);
    EXPECT_FALSE(info.Srvlist().needsWhitelistCheck());
    info.appendServerRows();
    EXPECT_EQ(rowsOf(info), QStringList({"G/m s1-r:1 5", "G/n s2-r:2 2"}));
    info.appendServerRows(); // a parsed list gives its rows once
    EXPECT_EQ(info.ServerList().Count(), 2);

    TServerInfo refused;
    refused.parseServerList(QString::fromUtf8(kHiddenServer));
    // applyWhitelist(false) also removes the waiting server from the parsed groups.
    refused.Srvlist().applyWhitelist(false);
    EXPECT_EQ(groupsOf(refused.Srvlist()), QStringList({"G[n]"}));

    // A list without a server in state 5 needs no address at all.
    TServerInfo open;
    open.parseServerList(QString::fromUtf8(kTwoGroupsOneTag));
    EXPECT_FALSE(open.Srvlist().needsWhitelistCheck());
}

TEST(ServerList, ParsedGroupsFollowTheLastDocument) {
    ModelFixture m;
    m.loadServerList(QString::fromUtf8(kTwoGroupsOneTag), nullptr);
    EXPECT_EQ(groupsOf(m.info.Srvlist()), (QStringList{"A[x,z]", "B[x,z]", "C[y]"}));
    // A broken document empties the parsed groups but keeps the five rows that the first load
    // appended.
    m.loadServerList(QStringLiteral("{broken"), nullptr);
    EXPECT_TRUE(groupsOf(m.info.Srvlist()).isEmpty());
    EXPECT_EQ(m.info.ServerList().Count(), 5);
}

TEST(ServerList, AsksForThePublicAddressOnlyWhenAServerIsInState5) {
    ModelFixture m;
    FixedAddress address("10.0.0.1");
    m.loadServerList(QString::fromUtf8(kTwoGroupsOneTag), &address);
    EXPECT_EQ(address.calls, 0);
    // Turning n's state "2" into 5 gives a list with two state-5 servers, yet the address is still
    // asked only once for the load.
    const QString twoHidden = QString::fromUtf8(kHiddenServer).replace("\"2\"}", "5}");
    m.loadServerList(twoHidden, &address);
    EXPECT_EQ(address.calls, 1);
    // Without anyone to ask the address is unknown.
    m.loadServerList(twoHidden, nullptr);
    // With no address both hidden servers are left out, so the rows stay at five from the first
    // load.
    EXPECT_EQ(m.info.ServerList().Count(), 5);
}

TEST(ServerList, EveryFieldOfAServerReachesItsRow) {
    // The fixture's resource IP becomes each server's resource host. The resource port 8001 comes
    // from no field of the document.
    ModelFixture m(QStringLiteral("10.9.8.7"));
    m.loadServerList(QStringLiteral(R"({"srvRoot": "game.example",
      "serverGroup": [{"name": "电信区", "tag": 4, "hide": 1}],
      "serverData": [{"name_color": "#ff0000", "srvid": "1201", "srvname": "青云一区",
        "port": 7100, "beta": "0", "state": "1", "urlsuffix": "u", "mainsrvid": "12", "tag": 4,
        "proxyport": "7200", "srvip": "gf.example", "srvcocospc": 2, "pc_urlsuffix": "pc",
        "three_urlsuffix": "three"}]})"),
                     nullptr);
    const TServerGroupItem& group = *m.info.Srvlist().groups().at(0);
    EXPECT_EQ(group.FHide, 1);
    ASSERT_EQ(group.GetCount(), 1);
    EXPECT_EQ(group.GetItem(1), nullptr);
    const TServerItem_JSON& s = *group.GetItem(0);
    EXPECT_EQ(s.FColor, "#ff0000");
    EXPECT_EQ(s.Fsrvip, "s12-game.example");
    EXPECT_EQ(s.Fport, "7100");
    EXPECT_EQ(s.FResIP, "10.9.8.7");
    EXPECT_EQ(s.FResPort, "8001");
    EXPECT_EQ(s.Fbeta, "0");
    EXPECT_EQ(s.Furlsuffix, "u");
    EXPECT_EQ(s.FTag, 4);
    EXPECT_FALSE(s.FConnected);

    ASSERT_EQ(m.info.ServerList().Count(), 1);
    const TServerItem& r = *m.info.ServerList().GetItem(0);
    EXPECT_EQ(r.FGroupName, "电信区");
    EXPECT_EQ(r.FDisplayName, "青云一区");
    EXPECT_EQ(r.FHost, "s12-game.example");
    EXPECT_EQ(r.FGFHost, "gf.example");
    EXPECT_EQ(r.FPort, 7100);
    EXPECT_EQ(r.FProxyport, 7200);
    EXPECT_EQ(r.FState, 1);
    EXPECT_EQ(r.Fsrvid, "1201");
    EXPECT_EQ(r.FMainsrvid, "12");
    EXPECT_EQ(r.FResHost, "10.9.8.7");
    EXPECT_EQ(r.FResPort, 8001);
    // srvcocospc, pc_urlsuffix and three_urlsuffix fill FCoCosPc, FPcUrlsuffix and
    // FcoCosPcUrlsuffix.
    EXPECT_EQ(r.FCoCosPc, 2);
    EXPECT_EQ(r.FPcUrlsuffix, "pc");
    EXPECT_EQ(r.FcoCosPcUrlsuffix, "three");
    // State 1 gives image index 1, an active row and the state-1 suffix.
    EXPECT_EQ(r.ImageIndex(), 1);
    EXPECT_TRUE(r.FActive);
    EXPECT_EQ(GetStateText(r), "-新服");
}

TEST(ServerList, ANumericServerIdKeepsEveryDigit) {
    ModelFixture m;
    // The srvid is beyond 2^53 and must keep every digit; reading it through a double would round
    // the last ones.
    m.loadServerList(QStringLiteral(R"({"serverGroup": [{"name": "G", "tag": 1}],
      "serverData": [{"srvname": "s", "tag": 1, "srvid": 12345678901234567, "mainsrvid": 3}]})"),
                     nullptr);
    ASSERT_EQ(m.info.ServerList().Count(), 1);
    EXPECT_EQ(m.info.ServerList().GetItem(0)->Fsrvid, "12345678901234567");
}

TEST(ServerList, FailedLoadsKeepWhatWasReadAndLeaveTheRowsAlone) {
    const QString custom = QStringLiteral(
        R"("custom": {"hideCopyright": 1, "copyright1_pc": "c1", "copyright2_pc": "c2",
           "agetipsImage": {"visible": 1, "clickTips": "tips"}})");
    struct Case {
        const char* name;
        QString document;
        QStringList groups;
        bool whitelistRead;
        bool customRead;
        bool ageTipsRead;
    };
    // A missing or wrongly typed serverGroup throws before the whitelist or the custom block is
    // read. A missing serverData throws after the groups, whitelist and custom block are read. A
    // non-object agetipsImage throws after custom but before the age tips and the servers. srvRoot
    // is replaced in every case, and no case adds rows.
    const Case cases[] = {
        {"no serverGroup",
         R"({"srvRoot": "new", "whitelist": ["1.1.1.1"], )" + custom + R"(, "serverData": []})",
         {},
         false,
         false,
         false},
        {"no serverData",
         R"({"srvRoot": "new", "serverGroup": [{"name": "N", "tag": 3}],
             "whitelist": ["1.1.1.1"], )" +
             custom + "}",
         {"N[]"},
         true,
         true,
         true},
        {"serverGroup and serverData of the wrong kind",
         R"({"srvRoot": "new", "serverGroup": {"name": "N"}, "serverData": []})",
         {},
         false,
         false,
         false},
        {"custom without agetipsImage",
         R"({"srvRoot": "new", "serverGroup": [{"name": "N", "tag": 3}],
             "whitelist": ["1.1.1.1"], "serverData": [{"srvname": "s", "tag": 3}],
             "custom": {"hideCopyright": 1, "copyright1_pc": "c1", "copyright2_pc": "c2",
                        "agetipsImage": "not an object"}})",
         {"N[]"},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture m;
        // A successful load comes first, so the test can check that the failing load leaves its
        // rows in place while still replacing srvRoot.
        m.loadServerList(QString::fromUtf8(kHiddenServerNoWhitelist), nullptr);
        const QStringList rowsBefore = rowsOf(m.info);
        EXPECT_THROW(m.loadServerList(c.document, nullptr), ModelLoadError);

        EXPECT_EQ(rowsOf(m.info), rowsBefore);
        EXPECT_EQ(m.info.Srvlist().FsrvRoot, "new");
        EXPECT_EQ(groupsOf(m.info.Srvlist()), c.groups);
        EXPECT_EQ(m.state.whitelist.contains("1.1.1.1"), c.whitelistRead);
        EXPECT_EQ(m.info.Srvlist().Fcustom.hideCopyright, c.customRead ? 1 : 0);
        EXPECT_EQ(m.state.copyright1Pc, c.customRead ? "c1" : "");
        EXPECT_EQ(m.state.copyright2Pc, c.customRead ? "c2" : "");
        EXPECT_EQ(m.state.ageTipsVisible, c.ageTipsRead ? 1 : 0);
        EXPECT_EQ(m.state.ageTipsClickTips, c.ageTipsRead ? "tips" : "");
    }
}

// Only states 1 to 4 have a suffix; 0, 5 and negative states give empty text.
TEST(ServerList, StateSuffixes) {
    const std::pair<qint32, QString> cases[] = {
        {1, "-新服"}, {2, "-畅通"}, {3, "-爆满"}, {4, "-维护"}, {0, ""}, {5, ""}, {-1, ""}};
    for (const auto& [state, text] : cases)
        EXPECT_EQ(GetStateText(state), text) << state;
}
