/*
 * Tests the probe that connects to one chosen server from the model, answers the loopback game
 * server's challenge and records that server as the selected one in the rig's state. Each test
 * builds a DirectoryRig, adds items with addServer and calls rig.probe.ConnectServer. The probe
 * works on the Qt event loop, so each test then waits with QTest::qWaitFor or rig.waitForStatus
 * before it reads the status lines, the directory state, the remembered values or what the
 * loopback server received. The rig's fake resolver counts every host lookup, so the tests can
 * show which paths reuse an address and which look it up again.
 */
#include "directory_rig.h"
#include "loopback_game_server.h"

#include "account/qor_game_sdk.h"
#include "common/texts.h"
#include "directory/host_resolver.h"
#include "directory/socket_error_code.h"
#include "document_server.h"
#include "qstring_printer.h"
#include "reserved_port.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Status texts as QStrings, so they compare directly with rig.status.texts() and with the sets
// passed to waitForStatus.
const QString kGood = texts::kServerGood.toString();
const QString kDropped = texts::kConnectionDropped.toString();
const QString kClosed = texts::kServerClosed.toString();
const QString kCannot = texts::kCannotConnect.toString();
const QString kFault = texts::kConnectionFault.toString();

// Appends an item to the model's server list and fills every field a probe reads. It returns a
// reference so that a test can change one field before probing. The display name is "区" followed
// by the id, so srvid "101" gives the title checked in the first test. FMainsrvid "9" becomes
// values.mainId 9. FProxyport -1 means a direct connection until a test sets a real proxy port.
// FState 2 is the state the maintenance test replaces with 4.
TServerItem& addServer(TServerInfo& info, const QString& srvid, const QString& host, int port) {
    TServerItem& server = *info.ServerList().Add();
    server.FGroupName = "A";
    server.FDisplayName = "区" + srvid;
    server.Fsrvid = srvid;
    server.FMainsrvid = "9";
    server.FHost = host;
    server.FPort = port;
    server.FProxyport = -1;
    server.FState = 2;
    server.FResHost = "10.20.30.40";
    server.FResPort = 8001;
    server.FCoCosPc = 1;
    server.FPcUrlsuffix = "pc-" + srvid;
    server.FcoCosPcUrlsuffix = "cocos-" + srvid;
    return server;
}

// The drop-down of the rig's window with the model's servers.
FakeCombo& fillCombo(DirectoryRig& rig) {
    // The combo is added to the view before ShowServerList runs, so the list is shown in it.
    FakeCombo& combo = rig.view.addCombo();
    rig.browser.ShowServerList();
    return combo;
}

} // namespace

// Direct probe: FProxyport is -1 and no FGFHost is set, so the resolver turns "s1-root" into
// 127.0.0.1. That address and the game port are then both the connection address and the target,
// and protectedHost stays 0.
TEST(ServerProbe, ConnectsAnswersTheChallengeAndSelectsTheServer) {
    DirectoryRig rig;
    LoopbackGameServer game(rigProtocol());
    rig.resolver.addresses["s1-root"] = "127.0.0.1";
    TServerItem& server = addServer(rig.info, "101", "s1-root", game.port());
    // FActive starts false, so the later true shows that the probe set it.
    server.FActive = false;

    rig.probe.ConnectServer(&server);
    // The latest client of the loopback server must have answered the challenge within 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.last() && game.last()->answered; }, 5000));
    EXPECT_EQ(rig.status.texts(), (QStringList{texts::kConnecting.toString(), kGood}));
    EXPECT_TRUE(rig.probe.answered());
    EXPECT_TRUE(rig.window.loginButtonsEnabled);
    const DirectoryState& d = rig.state.directory;
    EXPECT_TRUE(d.probe.FConnected);
    EXPECT_FALSE(d.probe.FTryConnecting);
    EXPECT_FALSE(d.probe.FNeedTokenID);
    EXPECT_EQ(d.selected.title, "区101");
    EXPECT_EQ(d.selected.name, "区101");
    EXPECT_EQ(d.selected.address, "127.0.0.1");
    EXPECT_EQ(d.selected.port, game.port());
    EXPECT_EQ(d.selected.targetAddress, "127.0.0.1");
    EXPECT_EQ(d.selected.targetPort, game.port());
    EXPECT_EQ(d.selected.resHost, "10.20.30.40");
    EXPECT_EQ(d.selected.resPort, 8001);
    EXPECT_EQ(d.selected.protectedHost, 0);
    EXPECT_EQ(d.link.gSrvid, "101");
    // The ids are parsed from the item's strings: srvid "101" gives 101 and FMainsrvid "9" gives
    // 9.
    EXPECT_EQ(rig.values.selectedId, 101);
    EXPECT_EQ(rig.values.mainId, 9);
    EXPECT_TRUE(server.FActive);
    // The item's two URL suffixes are copied into the model's FFInner fields when the server is
    // selected.
    EXPECT_EQ(rig.info.FFInnerPcUrlsuffix, "pc-101");
    EXPECT_EQ(rig.info.FFInnercocosPcUrlsuffix, "cocos-101");
    // The first thing the launcher sends is the answer, with serial 0.
    EXPECT_TRUE(game.last()->messages.first().startsWith('0'));
}

TEST(ServerProbe, ProtectedAddressWithProxyPortAndTheResolvedAddressList) {
    DirectoryRig rig;
    LoopbackGameServer proxy(rigProtocol());
    rig.resolver.addresses["gf.example"] = "127.0.0.1";
    rig.resolver.addresses["s7-root"] = "10.0.0.7";
    TServerItem& server = addServer(rig.info, "7", "s7-root", 7000);
    server.FGFHost = "gf.example";
    server.FProxyport = proxy.port();

    rig.probe.ConnectServer(&server);
    // The set holds each status that ends a probe, so a failure ends the wait at once and the next
    // line names the status that came.
    ASSERT_TRUE(rig.waitForStatus({kGood, kCannot, kFault}));
    EXPECT_EQ(rig.status.last(), kGood);
    const SelectedGameServer& selected = rig.state.directory.selected;
    EXPECT_EQ(selected.address, "127.0.0.1");
    EXPECT_EQ(selected.port, proxy.port());
    EXPECT_EQ(selected.targetAddress, "10.0.0.7");
    EXPECT_EQ(selected.targetPort, 7000);
    EXPECT_EQ(selected.protectedHost, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy.last()->answered; }, 5000));
    // The protected host gets the challenge answer first: no other message goes before it.
    EXPECT_EQ(proxy.last()->messages.size(), 1);

    // A second tree probe uses the address found the first time; the server's own host is
    // looked up afresh.
    rig.resolver.addresses["gf.example"] = "127.0.0.2";
    // Cleared so that texts() holds only this second probe. kDropped comes first because the
    // earlier connection ends when the new probe starts.
    rig.status.lines.clear();
    rig.probe.ConnectServer(&server);
    ASSERT_TRUE(rig.waitForStatus({kGood, kCannot, kFault}));
    EXPECT_EQ(rig.status.texts(), (QStringList{kDropped, texts::kConnecting.toString(), kGood}));
    EXPECT_EQ(rig.resolver.lookups["gf.example"], 1);
    EXPECT_EQ(rig.resolver.lookups["s7-root"], 2);
    EXPECT_EQ(rig.state.directory.connectList.count(), 1);

    // The drop-down looks the host up every time.
    rig.resolver.addresses["gf.example"] = "127.0.0.1";
    // The mapping is put back so that the combo probes reach the proxy again.
    FakeCombo& combo = fillCombo(rig);
    for (int i = 0; i < 2; ++i) {
        rig.status.lines.clear();
        rig.browser.ServerComboboxChange(1);
        ASSERT_TRUE(rig.waitForStatus({kGood, kCannot, kFault}));
        // On the drop-down path the previous connection is reported as kClosed, not kDropped.
        EXPECT_EQ(rig.status.texts(), (QStringList{kClosed, texts::kConnecting.toString(), kGood}));
    }
    EXPECT_EQ(combo.index, 1);
    EXPECT_EQ(rig.state.directory.link.comBoxInfo, 1);
    // Three lookups: one from the first tree probe and one from each of the two combo probes.
    EXPECT_EQ(rig.resolver.lookups["gf.example"], 3);
}

// Two probes started back to back, with their lookups still pending: only the second server may
// get a connection and become selected.
TEST(ServerProbe, ANewerProbeWinsOverLookupsStillRunning) {
    DirectoryRig rig;
    LoopbackGameServer first(rigProtocol());
    LoopbackGameServer second(rigProtocol());
    TServerItem& a = addServer(rig.info, "1", "127.0.0.1", first.port());
    TServerItem& b = addServer(rig.info, "2", "127.0.0.1", second.port());
    // The lookups answer later; the player chose again meanwhile.
    rig.probe.ConnectServer(&a);
    rig.probe.ConnectServer(&b);
    ASSERT_TRUE(rig.waitForStatus({kGood, kCannot, kFault}));
    EXPECT_EQ(rig.status.texts(), (QStringList{texts::kConnecting.toString(), kGood}));
    EXPECT_EQ(rig.state.directory.selected.title, "区2");
    EXPECT_EQ(rig.values.selectedId, 2);
    // The extra 50 ms gives a late connection from the first probe time to arrive before the check
    // that none did.
    QTest::qWait(50);
    EXPECT_TRUE(first.clients().empty());
    EXPECT_EQ(second.clients().size(), 1u);
}

TEST(ServerProbe, MaintenanceRefusesTheTreeButNotTheDropDown) {
    // Before the rig: the rig's connections end first, so the server stops at once.
    DocumentServer ipPage(
        std::map<std::string, std::string>{{"/ip", "<html><h2>203.0.113.7</h2></html>"}});
    // Server 4 is in maintenance (FState 4). The tree probe lets a player in only if the address
    // read from ipPage is on the whitelist, while the drop-down probe connects whatever the state.
    // The whitelist already holds the address that the page serves.
    DirectoryRig rig;
    LoopbackGameServer game(rigProtocol());
    TServerItem& server = addServer(rig.info, "4", "127.0.0.1", game.port());
    server.FState = 4;
    rig.state.whitelist.add({"203.0.113.7"});

    // Without the account client the player's address is unknown.
    rig.probe.ConnectServer(&server);
    ASSERT_TRUE(rig.waitForStatus({texts::kServerMaintenance.toString()}));
    // mtWaringin is the message type the maintenance refusal is shown with.
    EXPECT_EQ(rig.status.lastType(), mtWaringin);
    // The server became the selected one, but nothing was opened.
    EXPECT_EQ(rig.state.directory.selected.title, "区4");
    // 100 ms for any connection to show up before the check that none was opened.
    QTest::qWait(100);
    EXPECT_TRUE(game.clients().empty());

    // The drop-down path ignores the maintenance state and connects.
    fillCombo(rig);
    rig.browser.ServerComboboxChange(1);
    ASSERT_TRUE(rig.waitForStatus({kGood, kCannot, kFault}));
    EXPECT_EQ(rig.status.last(), kGood);

    // A white-listed player enters by the tree too.
    LauncherExtension extension = rig.extension;
    // A copy of the rig's extension, pointing ipPage at the local page, so that the new account
    // client can fetch the player's address.
    extension.ipPage = ipPage.url("/ip");
    rig.state.accountClient =
        std::make_unique<TQorGameSdk>(rig.http, 1001, "key", 77, 0, extension);
    rig.status.lines.clear();
    rig.probe.ConnectServer(&server);
    // The maintenance text is in the set as well, so a refusal ends the wait instead of running
    // into the timeout.
    ASSERT_TRUE(rig.waitForStatus({kGood, kCannot, kFault, texts::kServerMaintenance.toString()}));
    EXPECT_EQ(rig.status.last(), kGood);
    // Two clients: the earlier drop-down connection and this white-listed one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return game.clients().size() == 2; }, 5000));
}

TEST(ServerProbe, RefusedDroppedAndUnreachableConnections) {
    DirectoryRig rig;
    const ReservedPort closed;
    // A port from ReservedPort with no listener, so the connection is refused: kCannot with
    // mtError, login buttons off and FTryConnecting cleared.
    TServerItem& refused = addServer(rig.info, "1", "127.0.0.1", closed.port());
    rig.probe.ConnectServer(&refused);
    ASSERT_TRUE(rig.waitForStatus({kCannot, kFault}));
    EXPECT_EQ(rig.status.last(), kCannot);
    EXPECT_EQ(rig.status.lastType(), mtError);
    EXPECT_FALSE(rig.window.loginButtonsEnabled);
    EXPECT_FALSE(rig.state.directory.probe.FTryConnecting);

    // A host that does not resolve gives an empty address, and the attempt fails.
    TServerItem& unknown = addServer(rig.info, "2", "s2-nowhere", 7000);
    // The unresolved host leaves the selected address empty and is reported as kFault, not as
    // kCannot.
    rig.status.lines.clear();
    rig.probe.ConnectServer(&unknown);
    ASSERT_TRUE(rig.waitForStatus({kCannot, kFault}));
    EXPECT_EQ(rig.status.last(), kFault);
    EXPECT_TRUE(rig.state.directory.selected.address.isEmpty());
    // ... and is looked up again by the next tree probe.
    rig.probe.ConnectServer(&unknown);
    // The counter has to reach 4 over the two probes, which shows that the failed lookup was not
    // kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.resolver.lookups["s2-nowhere"] == 4; }, 5000));

    // A port no socket can have fails without a connection to a truncated one.
    LoopbackGameServer game(rigProtocol());
    TServerItem& badPort = addServer(rig.info, "3", "127.0.0.1", game.port());
    // Above 65535, the port keeps game.port() in its low 16 bits (40000 would become 105536). The
    // probe must fail with kFault rather than reach the game server on the cut port.
    badPort.FProxyport = 65536 + game.port();
    rig.status.lines.clear();
    rig.probe.ConnectServer(&badPort);
    ASSERT_TRUE(rig.waitForStatus({kCannot, kFault}));
    EXPECT_EQ(rig.status.last(), kFault);
    // 100 ms for a connection on the truncated port to show up before the check that none was
    // made.
    QTest::qWait(100);
    EXPECT_TRUE(game.clients().empty());

    // The server ends the connection.
    TServerItem& good = addServer(rig.info, "4", "127.0.0.1", game.port());
    rig.status.lines.clear();
    rig.probe.ConnectServer(&good);
    ASSERT_TRUE(rig.waitForStatus({kGood}));
    // Turned off by hand, so that the true after the drop shows the drop turned them on again.
    rig.window.loginButtonsEnabled = false;
    game.closeLast();
    // When the server closes the connection, the status is kDropped with mtError, FNeedTokenID is
    // set again for the next challenge and FConnected is cleared.
    ASSERT_TRUE(rig.waitForStatus({kDropped}));
    EXPECT_EQ(rig.status.lastType(), mtError);
    EXPECT_TRUE(rig.window.loginButtonsEnabled);
    EXPECT_TRUE(rig.state.directory.probe.FNeedTokenID);
    EXPECT_FALSE(rig.state.directory.probe.FConnected);
}

TEST(ServerProbe, AServerIdThatIsNoNumberIsNotProbed) {
    DirectoryRig rig;
    LoopbackGameServer game(rigProtocol());
    TServerItem& server = addServer(rig.info, "12a", "127.0.0.1", game.port());
    rig.values.selectedId = 5;
    rig.probe.ConnectServer(&server);
    // Checked without waiting, so this status is set inside ConnectServer. Nothing is selected and
    // the remembered id 5 stays.
    EXPECT_EQ(rig.status.texts(), QStringList{texts::kChooseServer.toString()});
    QTest::qWait(100);
    EXPECT_TRUE(game.clients().empty());
    EXPECT_EQ(rig.values.selectedId, 5);
    EXPECT_TRUE(rig.state.directory.selected.title.isEmpty());
    EXPECT_TRUE(rig.state.directory.link.gSrvid.isEmpty());

    // The local test servers carry no id: they are probed as server 0.
    TServerItem& local = addServer(rig.info, "", "127.0.0.1", game.port());
    // The main id is cleared as well; the empty srvid is then probed and remembered as 0.
    local.FMainsrvid.clear();
    rig.probe.ConnectServer(&local);
    ASSERT_TRUE(rig.waitForStatus({kGood}));
    EXPECT_EQ(rig.values.selectedId, 0);
}

TEST(ServerProbe, FramesSerialNumbersAndTheBufferCap) {
    DirectoryRig rig;
    LoopbackGameServer game(rigProtocol());
    TServerItem& server = addServer(rig.info, "1", "127.0.0.1", game.port());
    QList<QByteArray> messages;
    // Collects every complete message the probe takes out of the stream.
    rig.probe.onMessage = [&](const QByteArray& m) { messages << m; };
    rig.probe.ConnectServer(&server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.last() && game.last()->answered; }, 5000));

    // "#AB!#CD" gives AB and keeps "#CD"; a following "!" completes CD.
    game.send("junk#AB!#CD");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 5000));
    EXPECT_EQ(messages, QList<QByteArray>{"AB"});
    EXPECT_EQ(rig.state.directory.probe.FBufferStr.pending(), "#CD");
    game.send("!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 2; }, 5000));
    EXPECT_EQ(messages.last(), "CD");

    // A message the coder reads passes; the launcher only logs it.
    GameMessageBytes bytes{};
    // A zeroed header with one byte set, encoded by the rig's coder and followed by a body,
    // between '#' and '!'.
    bytes[4] = 7;
    game.send('#' + rigProtocol().coder.encodeMessage(bytes) + "body!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 3; }, 5000));

    // The answer went with 0; ten more sends run 1 to 9 and then 1, never 0 again.
    for (int i = 0; i < 10; ++i)
        rig.probe.SendSocketMsg(QByteArray::number(i));
    // Eleven messages: the challenge answer and the ten sends. Their first characters give the
    // serial of each message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.last()->messages.size() == 11; }, 5000));
    QByteArray serials;
    for (const QByteArray& m : game.last()->messages)
        serials += m.left(1);
    EXPECT_EQ(serials, "01234567891");

    // A peer that never ends a message is dropped at the cap instead of filling memory.
    game.send("#" + QByteArray(FrameExtractor::kMaxPending + 10, 'x'));
    ASSERT_TRUE(rig.waitForStatus({kDropped}));
    EXPECT_TRUE(rig.state.directory.probe.FBufferStr.pending().isEmpty());
}

TEST(ServerProbe, ATextThatIsNoChallengeLeavesTheNextToBeIt) {
    DirectoryRig rig;
    // This server sends no challenge of its own, so the test chooses what comes first.
    LoopbackGameServer game(rigProtocol(), /*sendChallenge=*/false);
    TServerItem& server = addServer(rig.info, "1", "127.0.0.1", game.port());
    rig.probe.ConnectServer(&server);
    // kGood is reported once the connection stands, before any challenge arrives.
    ASSERT_TRUE(rig.waitForStatus({kGood}));
    game.send("#not a challenge!");
    // 100 ms for the text to be read. It neither clears FNeedTokenID nor gets an answer.
    QTest::qWait(100);
    EXPECT_TRUE(rig.state.directory.probe.FNeedTokenID);
    EXPECT_FALSE(rig.probe.answered());
    game.send(
        buildChallenge(LoopbackGameServer::kToken, rigProtocol().alphabet, rigProtocol().keys));
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.last()->answered; }, 5000));
    EXPECT_FALSE(rig.state.directory.probe.FNeedTokenID);
}

TEST(ServerProbe, ClientKindOfTheServer) {
    // cocosPc is the server's FCoCosPc and editionCocos is the edition's cocospc. flag and visible
    // are the expected cocosClientMode and switch visibility after the probe.
    struct Case {
        const char* name;
        qint32 cocosPc;
        bool hasSwitch;
        bool switchOn;
        qint32 remembered; // SrvCoCosPc
        qint32 editionCocos;
        bool before; // the flag before the probe
        bool flag;
        bool visible;
    };
    // Traced: kind 0 sets the flag and hides the switch, and kind 1 clears it and hides it. Kind 2
    // shows the switch and uses the remembered choice: 3 with the switch on sets the flag, 4 with
    // it off clears it, and a remembered choice that disagrees with the switch, or none, leaves
    // the flag as it was. Without a switch, edition 1 sets the flag. Kind 5 changes nothing.
    const Case cases[] = {
        {"Cocos client", 0, true, true, 0, 0, false, true, false},
        {"the other client", 1, true, true, 0, 1, true, false, false},
        // The remembered choice is clicked again (off and on, or on and off).
        {"either, remembered Cocos, switch on", 2, true, true, 3, 0, false, true, true},
        {"either, remembered other, switch off", 2, true, false, 4, 1, true, false, true},
        {"either, remembered Cocos, switch off: unchanged", 2, true, false, 3, 0, false, false,
         true},
        {"either, nothing remembered: unchanged", 2, true, true, 0, 0, true, true, true},
        {"either, no switch: the edition decides", 2, false, false, 0, 1, false, true, false},
        {"another kind: unchanged", 5, true, true, 3, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryRig rig;
        LoopbackGameServer game(rigProtocol());
        rig.window.clientSwitch = c.hasSwitch;
        rig.window.clientSwitchState = c.switchOn;
        // Visibility starts opposite to what kinds 0, 1 and 2 with a switch expect, so those cases
        // pass only if the probe sets it.
        rig.window.clientSwitchVisible = c.cocosPc != 2;
        rig.state.directory.link.SrvCoCosPc = c.remembered;
        rig.state.directory.cocosClientMode = c.before;
        rig.info.Modinfo().cocospc = c.editionCocos;
        TServerItem& server = addServer(rig.info, "1", "127.0.0.1", game.port());
        server.FCoCosPc = c.cocosPc;
        rig.probe.ConnectServer(&server);
        ASSERT_TRUE(rig.waitForStatus({texts::kConnecting.toString(), kGood}));
        EXPECT_EQ(rig.state.directory.cocosClientMode, c.flag);
        EXPECT_EQ(rig.window.clientSwitchVisible, c.visible);
        // The switch state itself is never changed by the probe in any case.
        EXPECT_EQ(rig.window.clientSwitchState, c.switchOn);
    }
}

TEST(ServerProbe, AddressRulesAndErrorCodes) {
    // IsIPAddress accepts a dotted quad even inside a longer host name, such as
    // "gf-10.1.2.3.example", and rejects three parts or a plain name.
    const std::pair<const char*, bool> addresses[] = {
        {"127.0.0.1", true}, {"gf-10.1.2.3.example", true},
        {"256.1.1.1", true}, // "56.1.1.1"
        {"s1-root", false},  {"1.2.3", false},
        {"0.0.0.0", true},   {"255.255.255.255", true}};
    for (const auto& [text, ip] : addresses)
        EXPECT_EQ(IsIPAddress(QString::fromLatin1(text)), ip) << text;

    // Qt socket errors are mapped to Winsock numbers: refused 10061, timeout 10060, operation
    // error 10038, and a closed connection 0.
    EXPECT_EQ(socketErrorCode(QAbstractSocket::ConnectionRefusedError), 10061);
    EXPECT_EQ(socketErrorCode(QAbstractSocket::SocketTimeoutError), 10060);
    EXPECT_EQ(socketErrorCode(QAbstractSocket::RemoteHostClosedError), 0);
    EXPECT_EQ(socketErrorCode(QAbstractSocket::OperationError), 10038);
    EXPECT_NE(socketErrorCode(QAbstractSocket::HostNotFoundError), 10060);
}
