/*
 * Tests how the directory gets its data: CheckServerInfo tries the ServerListURL addresses in turn
 * for edition information, ApplyModInfo builds the account client from that information,
 * DownLoadSrvList loads a server list on a worker and then probes the remembered server,
 * FetchClientKind reads the client kind, and joinLinesWithCrLf joins lines. ScriptedServer runs a
 * cpp-httplib server on its own thread with routes that each test installs, and logs the path and
 * cache headers of every request. useAddresses writes the three addresses into the rig's host
 * record and its state before a retrieval runs. waitForList hooks onServerListHandled and runs the
 * Qt event loop until the list step ends.
 */
#include "directory_rig.h"
#include "loopback_game_server.h"

#include "codec/ansi_text.h"
#include "common/texts.h"
#include "dat_fixture.h"
#include "directory/retrieval_requests.h"
#include "qstring_printer.h"

#include <QStringEncoder>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace qor;
using namespace qor::test;

namespace {

// A loopback HTTP server whose routes each test writes; it records the headers it was sent.
class ScriptedServer {
public:
    explicit ScriptedServer(const std::function<void(httplib::Server&, ScriptedServer&)>& routes) {
        server_.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) {
                // Handlers run on httplib's threads while the test reads requests_ on its own
                // thread, hence the lock on both sides.
                const std::lock_guard lock(mutex_);
                requests_.push_back(request.path + " " + request.get_header_value("User-Agent") +
                                    " " + request.get_header_value("Cache-Control") + " " +
                                    request.get_header_value("Pragma"));
                // Unhandled lets the request go on to the route the test installed.
                return httplib::Server::HandlerResponse::Unhandled;
            });
        // The routes receive the wrapper itself, so that handlers can build addresses with url()
        // and wait with pause().
        routes(server_, *this);
        // Without SO_REUSEPORT, which would let another listener share the port.
        server_.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes),
                       sizeof yes);
        });
        // Binding before listening makes port_ known when the constructor returns, so url() works
        // at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the listening starts would be lost.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedServer() {
        // stopping is set before stop(), so that a handler sleeping in pause() returns within 10
        // ms and join() does not wait out its full pause.
        stopping = true;
        server_.stop();
        thread_.join();
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1StringView(path));
    }
    // A copy taken under the lock, so that the caller can read it while handlers keep appending.
    std::vector<std::string> requests() {
        const std::lock_guard lock(mutex_);
        return requests_;
    }
    // Sleeps up to 10 s while the test runs; false once the server stops.
    bool pause(int ms) {
        // The wait runs in 10 ms steps: pause(100) is ten steps unless stopping is set between
        // them.
        for (int waited = 0; waited < ms && !stopping; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !stopping;
    }

    // Written on the test thread by the destructor and read by the handler threads.
    std::atomic_bool stopping = false;
    // Set by the /slow route when a write fails because the client has gone.
    std::atomic_bool clientLeft = false;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

std::string gbk(const QString& text) {
    // Converts the text to the ANSI code page with toAnsi and returns its bytes as an httplib
    // body.
    return toAnsi(text).toStdString();
}

// Edition information naming `listUrl`, in the ANSI code page.
std::string edition(const QString& listUrl, const QString& gameId = "77", int cocospc = 0) {
    // %1 is the list address and %2 the game id, filled by the first arg(); %3 is cocospc, filled
    // by the second. The defaults give game id 77, one mod with the sub-mod "sub-1", and resUrl_pc
    // as the full package address.
    return gbk(QStringLiteral(R"({"cocospc": %3, "resUrl_pc": "http://pkg.example/full.zip",
        "modData": [{"name": "青云志", "gameid": "%2", "srvlist": "%1",
                     "subMod": [{"id": "sub-1"}]}]})")
                   .arg(listUrl, gameId)
                   .arg(cocospc));
}

std::string serverList(int port) {
    // One group with tag 1 and one server in it (srvid "101", main id 1, state 2), whose port is
    // given as a string.
    return QStringLiteral("{\"srvRoot\": \"root\",\n"
                          "\"serverGroup\": [{\"name\": \"双线\", \"tag\": 1}],\n"
                          "\"serverData\": [{\"srvname\": \"青云一区\", \"tag\": 1, \"srvid\": "
                          "\"101\",\n \"mainsrvid\": 1, \"port\": \"%1\", \"state\": 2}]}\n")
        .arg(port)
        .toStdString();
}

void routeText(httplib::Server& server, const char* path, std::string body,
               const char* type = "application/json; charset=utf-8", int status = 200) {
    // Body, type and status are captured by value, because the handler runs after this function
    // has returned.
    server.Get(path, [body, type, status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, type);
    });
}

const QString kDone = texts::kLauncherListDone.toString();
const QString kStarted = texts::kListRequestStarted.toString();
const QString kMainFailed = texts::kMainListFailed.toString();
const QString kBackupFailed = texts::kBackup1ListFailed.toString();

void useAddresses(DirectoryRig& rig, const QStringList& addresses) {
    // QStringList::value gives an empty string for a missing index, so passing one address leaves
    // ServerListURL2 and ServerListURL3 empty. appid 1001 and Promoter 5 are what the account
    // client is later checked for.
    rig.host.record = recordWith({{ExeField::ServerListURL, addresses.value(0)},
                                  {ExeField::ServerListURL2, addresses.value(1)},
                                  {ExeField::ServerListURL3, addresses.value(2)},
                                  {ExeField::AppKey, "app-key"},
                                  {ExeField::GameId, "1"}},
                                 {{ExeField::appid, 1001}, {ExeField::Promoter, 5}});
    rig.state.exeInfo = rig.host.record;
}

bool waitForList(DirectoryRig& rig) {
    bool handled = false;
    // Replaces any earlier handler; the wait gives up after 10 s.
    rig.retrieval.onServerListHandled = [&](const Status&) { handled = true; };
    return QTest::qWaitFor([&] { return handled; }, 10000);
}

} // namespace

TEST(ServerRetrieval, FallBackChainMovesOnFromAnswersThatAreNoEditionInformation) {
    // /moved redirects to /edition with 301, and /edition names /list as the server list. The
    // other routes each fail in their own way: an error status, an HTML page, JSON without
    // modData, or an answer that never ends.
    ScriptedServer server([](httplib::Server& s, ScriptedServer& self) {
        routeText(s, "/error", "<html>Server Error</html>", "text/html", 500);
        routeText(s, "/portal", "<html><body>Please sign in to the network</body></html>",
                  "text/html");
        routeText(s, "/nomod", R"({"resVer": "1"})");
        routeText(s, "/list", serverList(7000));
        s.Get("/edition", [&self](const httplib::Request&, httplib::Response& res) {
            res.set_content(edition(self.url("/list")), "application/json; charset=utf-8");
        });
        s.Get("/moved", [&self](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(self.url("/edition").toStdString(), 301);
        });
        // A byte now and then, for ever: the idle limit never ends it.
        s.Get("/trickle", [&self](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [&self](size_t, httplib::DataSink& sink) {
                                                 // pause() returns false once the server stops, which
                                                 // ends the stream; until then a byte every 100 ms
                                                 // keeps the connection from going idle.
                                                 return self.pause(100) && sink.write(" ", 1);
                                             });
        });
    });
    struct Case {
        const char* name;
        QStringList addresses;
        QStringList statuses;
        QStringList reasons;
    };
    // Port 1 on loopback has no listener here, so the connection is refused.
    const QString refused = "http://127.0.0.1:1/";
    const Case cases[] = {
        {"a 404 page",
         {server.url("/missing"), server.url("/edition")},
         {kMainFailed, kStarted, kDone},
         {"ServerListURL " + server.url("/missing") + ": HTTP status 404"}},
        {"a 500 page, then an HTML portal page",
         {server.url("/error"), server.url("/portal"), server.url("/edition")},
         {kMainFailed, kBackupFailed, kStarted, kDone},
         {"HTTP status 500", "the answer is not a JSON object"}},
        {"a JSON object without modData",
         {server.url("/nomod"), server.url("/edition")},
         {kMainFailed, kStarted, kDone},
         {"\"modData\""}},
        {"an address that moved", {server.url("/moved")}, {kStarted, kDone}, {}},
        {"a host that trickles",
         {server.url("/trickle"), server.url("/edition")},
         {kMainFailed, kStarted, kDone},
         {"no whole answer"}},
        {"no connection, an empty backup address",
         {refused, "", server.url("/edition")},
         {kMainFailed, kBackupFailed, kStarted, kDone},
         {"127.0.0.1:1", "ServerListURL2 is empty"}},
        {"nothing answers",
         {refused, "ftp://127.0.0.1/", server.url("/portal")},
         {kMainFailed, kBackupFailed, texts::kNoListReached.toString(),
          texts::kLauncherListFailed.toString()},
         {"not an http or https address", "not a JSON object"}},
    };
    FlowTimeouts timeouts;
    // A 500 ms edition limit keeps the trickle case short: its bytes never leave the link idle, so
    // it fails with "no whole answer".
    timeouts.retrieval.edition = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectoryRig rig(timeouts);
        useAddresses(rig, c.addresses);
        // A run succeeds exactly when the last status is kDone. Only then is the line mtNormal and
        // an account client made.
        const bool expected = c.statuses.last() == kDone;
        EXPECT_EQ(rig.retrieval.CheckServerInfo(), expected);
        EXPECT_EQ(rig.status.texts(), c.statuses);
        EXPECT_EQ(rig.status.lines.last().first, expected ? mtNormal : mtError);
        const QString failures = rig.retrieval.editionFailures().join(u'\n');
        for (const QString& reason : c.reasons)
            EXPECT_TRUE(failures.contains(reason)) << failures.toStdString();
        EXPECT_EQ(rig.state.accountClient != nullptr, expected);
        if (expected) {
            // The edition was read in the ANSI code page whatever the answer declared.
            EXPECT_EQ(rig.info.Modinfo().ModeItemAray.name, "青云志");
            EXPECT_EQ(rig.state.subModId, "sub-1");
            // After a success the list named by the edition is downloaded; it holds one server.
            ASSERT_TRUE(waitForList(rig));
            EXPECT_EQ(rig.status.last(), texts::kListReceived);
            EXPECT_EQ(rig.info.ServerList().Count(), 1);
        }
    }
}

TEST(ServerRetrieval, EditionRequestSettingsAndTheQuietIdleTimeOut) {
    ScriptedServer server([](httplib::Server& s, ScriptedServer& self) {
        // The whole document, then silence without ending the answer (of a type the server does
        // not compress, so that nothing waits in a compressor).
        s.Get("/stalls", [&self](const httplib::Request&, httplib::Response& res) {
            // The whole edition goes out at offset 0. The handler then sleeps up to 10 s and
            // returns false, which leaves the answer open.
            res.set_chunked_content_provider("application/octet-stream",
                                             [&self](size_t offset, httplib::DataSink& sink) {
                                                 if (offset == 0) {
                                                     const std::string body = edition("");
                                                     sink.write(body.data(), body.size());
                                                 }
                                                 self.pause(10000);
                                                 return false;
                                             });
        });
    });
    FlowTimeouts timeouts;
    // 300 ms of silence ends the request, yet the complete body already received is used: game id
    // 77 is loaded. Its list address is empty, so the result is false with kLauncherListFailed
    // alone.
    timeouts.retrieval.edition = 300;
    DirectoryRig rig(timeouts);
    useAddresses(rig, {server.url("/stalls")});
    // The edition arrived before the silence: it is loaded (and names no list).
    EXPECT_FALSE(rig.retrieval.CheckServerInfo());
    EXPECT_EQ(rig.info.Modinfo().GetGameID(), "77");
    EXPECT_EQ(rig.status.texts(), QStringList{texts::kLauncherListFailed.toString()});
    EXPECT_FALSE(rig.retrieval.downloading());
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "/stalls Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 "
                           "Firefox/8.0 no-cache no-cache");
}

TEST(ServerRetrieval, LocalTestServersWithoutAnyRequest) {
    // Both "local" and an empty main address select the local test servers.
    for (const QString& main : {QStringLiteral("local"), QString()}) {
        SCOPED_TRACE(main.toStdString());
        ScriptedServer server([](httplib::Server&, ScriptedServer&) {});
        DirectoryRig rig;
        FakeTree& tree = rig.view.addTree();
        useAddresses(rig, {main, server.url("/edition")});
        EXPECT_TRUE(rig.retrieval.CheckServerInfo());
        // No request goes out, even though the second address names a live server: the local
        // servers are listed without any download or account client. The host settings are read
        // once and the resource folder is set.
        EXPECT_TRUE(server.requests().empty());
        EXPECT_TRUE(rig.status.lines.isEmpty());
        EXPECT_EQ(rig.host.settingsReads, 1);
        EXPECT_EQ(rig.info.FResFolder, "QorResource\\");
        EXPECT_EQ(tree.lines(),
                  (QStringList{"+本地测试", "  本地测试(127.0.0.1:7000)",
                               "  本地测试(192.168.0.1:7000)", "  本地测试(192.168.1.1:7000)"}));
        EXPECT_EQ(rig.state.accountClient, nullptr);
        EXPECT_FALSE(rig.retrieval.downloading());
    }
}

TEST(ServerRetrieval, TheLocalTestServerIsProbedOnItsPort) {
    // Port 7000 may be taken on a test machine: the probe's target is checked instead.
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree();
    useAddresses(rig, {"local"});
    ASSERT_TRUE(rig.retrieval.CheckServerInfo());
    // Clicks the first local server under the first root of the tree.
    rig.browser.TreeMouseDown(tree.roots[0]->children[0].get());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rig.status.texts().contains(texts::kConnecting.toString()); }, 5000));
    EXPECT_EQ(rig.state.directory.selected.address, "127.0.0.1");
    EXPECT_EQ(rig.state.directory.selected.port, 7000);
}

TEST(ServerRetrieval, ApplyModInfoKeepsTheGameIdAndMakesTheAccountClient) {
    struct Case {
        QString gameId;
        QString kept;
        qint32 clientGameId;
    };
    // The game id keeps at most 20 bytes in the ANSI code page, where each of these characters
    // takes two bytes. 23 digits keep the first 20, read as 77. Eleven characters (22 bytes) keep
    // ten, and "ab" plus ten characters (22 bytes) keeps "ab" plus nine. An id that is not a
    // number gives the client 0.
    const Case cases[] = {
        {"12", "12", 12},
        {"00000000000000000077999", "00000000000000000077", 77},
        // Two bytes each in the ANSI code page: cut at a character, never inside one.
        {"一二三四五六七八九十一", "一二三四五六七八九十", 0},
        {"ab一二三四五六七八九十", "ab一二三四五六七八九", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameId.toStdString());
        DirectoryRig rig;
        // Supplies the app id 1001 and the promoter 5 that the account client is checked for.
        useAddresses(rig, {"http://127.0.0.1:1/"});
        // The edition in ANSI bytes is decoded with fromAnsi, then applied directly without any
        // download. Its cocospc of 1 sets cocosClientMode.
        rig.retrieval.ApplyModInfo(fromAnsi(QByteArray::fromStdString(edition("", c.gameId, 1))));
        EXPECT_EQ(rig.state.exeInfo.GameId(), c.kept);
        ASSERT_NE(rig.state.accountClient, nullptr);
        EXPECT_EQ(rig.state.accountClient->gameId(), c.clientGameId);
        EXPECT_EQ(rig.state.accountClient->appId(), 1001);
        EXPECT_EQ(rig.state.accountClient->promoteId(), 5);
        EXPECT_TRUE(rig.state.directory.cocosClientMode);
        EXPECT_EQ(rig.info.FFirstDir, "http://pkg.example/full.zip");
    }
}

TEST(ServerRetrieval, ServerListOnTheWorkerThenTheProbe) {
    LoopbackGameServer game(rigProtocol());
    const int gamePort = game.port();
    // /list-gbk serves the same list in GBK and declares it. /broken answers 503 and /nodata has
    // no serverData, so neither yields a list.
    ScriptedServer server([gamePort](httplib::Server& s, ScriptedServer& self) {
        routeText(s, "/list", serverList(gamePort));
        // The same list in GBK, declared so.
        routeText(s, "/list-gbk", gbk(QString::fromStdString(serverList(gamePort))),
                  "application/json; charset=GBK");
        routeText(s, "/broken", "{}", "application/json", 503);
        routeText(s, "/nodata", R"({"serverGroup": []})");
        s.Get("/edition", [&self](const httplib::Request&, httplib::Response& res) {
            res.set_content(edition(self.url("/list")), "application/json");
        });
    });
    DirectoryRig rig;
    FakeTree& tree = rig.view.addTree();
    // Server 101 is remembered, so it is probed once the list has loaded.
    rig.values.selectedId = 101;
    rig.resolver.addresses["s1-root"] = "127.0.0.1";
    useAddresses(rig, {server.url("/edition")});
    ASSERT_TRUE(rig.retrieval.CheckServerInfo());
    ASSERT_TRUE(waitForList(rig));
    // Lines end in CR LF, the last one included.
    ASSERT_EQ(rig.host.listTexts.size(), 1);
    EXPECT_TRUE(rig.host.listTexts[0].endsWith("}\r\n"));
    EXPECT_EQ(rig.host.listTexts[0].count(u'\n'), rig.host.listTexts[0].count("\r\n"));
    EXPECT_EQ(tree.lines(), (QStringList{"+双线", "  青云一区-畅通"}));
    // 100 ms later the remembered server is probed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.last() && game.last()->answered; }, 5000));
    // The selected node is connected exactly once after the list loads, and the probe reports
    // kServerGood.
    EXPECT_EQ(rig.connectNodeRuns, 1);
    EXPECT_EQ(rig.status.last(), texts::kServerGood);

    // A list in another character set is read by the one it declares. (A list alone adds to
    // the model: only new edition information clears it.)
    rig.retrieval.DownLoadSrvList(server.url("/list-gbk"));
    ASSERT_TRUE(waitForList(rig));
    // The second list is added after the first: two servers under the one group, which is three
    // tree rows.
    EXPECT_EQ(tree.lines(), (QStringList{"+双线", "  青云一区-畅通", "  青云一区-畅通"}));
    EXPECT_EQ(rig.info.ServerList().GetItem(1)->FDisplayName, "青云一区");

    // A list that fails to download or to load leaves the model and the browser as they were,
    // and the selected server is still probed.
    for (const char* path : {"/broken", "/nodata"}) {
        SCOPED_TRACE(path);
        // The count before the download, so that the wait below expects exactly one new
        // connection.
        const qsizetype connections = game.clients().size();
        rig.status.lines.clear();
        Status outcome;
        bool handled = false;
        rig.retrieval.onServerListHandled = [&](const Status& s) {
            outcome = s;
            handled = true;
        };
        rig.retrieval.DownLoadSrvList(server.url(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 10000));
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(rig.status.texts(), QStringList{kStarted});
        EXPECT_EQ(rig.info.ServerList().Count(), 2);
        EXPECT_EQ(tree.rowCount(), 3);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qsizetype(game.clients().size()) == connections + 1; }, 5000));
    }
}

TEST(ServerRetrieval, EndingTheLauncherStopsAListDownload) {
    ScriptedServer server([](httplib::Server& s, ScriptedServer& self) {
        s.Get("/slow", [&self](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [&self](size_t, httplib::DataSink& sink) {
                                                 // One byte every 50 ms until the server stops or a
                                                 // write fails; a failed write means the client
                                                 // closed the connection.
                                                 while (self.pause(50))
                                                     if (!sink.write(" ", 1)) {
                                                         self.clientLeft = true;
                                                         break;
                                                     }
                                                 return false;
                                             });
        });
    });
    // Held in a unique_ptr so that the rig can be destroyed in the middle of the download.
    auto rig = std::make_unique<DirectoryRig>();
    bool handled = false;
    rig->retrieval.onServerListHandled = [&](const Status&) { handled = true; };
    rig->retrieval.DownLoadSrvList(server.url("/slow"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().empty(); }, 5000));
    EXPECT_TRUE(rig->retrieval.downloading());
    // Destroying the rig while downloading must close the connection to the server and never call
    // onServerListHandled.
    rig.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.clientLeft.load(); }, 5000));
    // 50 ms more, so that a late callback would have fired before the check.
    QTest::qWait(50);
    EXPECT_FALSE(handled);
}

TEST(ServerRetrieval, FetchClientKind) {
    ScriptedServer server([](httplib::Server& s, ScriptedServer&) {
        routeText(s, "/cocos", R"({"cocospc": 1})");
        routeText(s, "/other", R"({"cocospc": "0"})");
        routeText(s, "/error-json", R"({"cocospc": 1})", "application/json", 500);
        routeText(s, "/html", "<html></html>", "text/html");
    });
    struct Case {
        QString address;
        bool before;
        bool result;
        bool after;
    };
    // The result tells whether the answer gave a cocospc. Only then is cocosClientMode set from
    // it: 1 sets it, "0" clears it, and the body of a 500 answer is read as well. An HTML page, a
    // refused connection or an empty address return false and leave the mode as it was.
    const Case cases[] = {
        {server.url("/cocos"), false, true, true},
        {server.url("/other"), true, true, false},
        // An error status is read like any other answer.
        {server.url("/error-json"), false, true, true},
        {server.url("/html"), true, false, true},
        {"http://127.0.0.1:1/", true, false, true},
        {"", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        DirectoryRig rig;
        rig.state.directory.cocosClientMode = c.before;
        EXPECT_EQ(rig.retrieval.FetchClientKind(c.address), c.result);
        EXPECT_EQ(rig.state.directory.cocosClientMode, c.after);
    }
}

TEST(ServerRetrieval, ListLinesJoinedWithCrLf) {
    // Each line ends in CR LF, the last one too. A CR, an LF or a CR LF each end a line, and a
    // final ending adds no empty line: "a\r\nb\rc\n\n" gives the lines a, b, c and an empty one,
    // so four CR LFs.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\rc\n\n", "a\r\nb\r\nc\r\n\r\n"},
        {"\r\n", "\r\n"},
    };
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(joinLinesWithCrLf(QString::fromLatin1(text)), QString::fromLatin1(joined))
            << text;
}
