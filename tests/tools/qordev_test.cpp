// qordev as a process: start-up and stop, the account service's checks and scenarios, the
// address page and the request log.
#include "account/build_sign.h"
#include "account/compact_json.h"
#include "codec/ansi_text.h"
#include "independent_hmac.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"

#include <httplib.h>

#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using qor::test::QordevRunner;
using qor::test::runTool;
using qor::test::ToolRun;

namespace {

// The key that both devConfig and signedBody use, so a body signed by default carries the
// signature qordev expects.
const QString kKey = QStringLiteral("dev-key");

// Application 345, game 12 and key kKey. The scenario decides how sign-in answers, and tk-1 is the
// token handed out at sign-in and later required as X-Token.
QJsonObject devConfig(const QString& scenario) {
    return {{"app_key", kKey},
            {"appid", 345},
            {"game_id", 12},
            {"account", QJsonObject{{"scenario", scenario}, {"token", "tk-1"}}}};
}

// Signed by the launcher's own rule: qordev checks with a rule of its own, so each request that
// passes also shows that the two agree.
QJsonObject signedBody(QJsonObject members, const QString& key = kKey) {
    // The signature is computed before sign is inserted, so sign itself is never part of the
    // signed members.
    members.insert("sign", BuildSign(members, key));
    return members;
}

// Every member a login must carry, with the types qordev checks: game_id and appid are numbers,
// the rest are strings.
QJsonObject loginBody() {
    return {
        {"username", "u"},  {"password", "pw-hidden-1"}, {"game_id", 12},           {"appid", 345},
        {"device_id", "d"}, {"promote_id", "0"},         {"_device_info", "%7B%7D"}};
}

// status 0 and an empty body mean the connection failed. json() then gives an empty object, as it
// does for any body that is not a JSON object.
struct Reply {
    int status = 0;
    std::string body;
    QJsonObject json() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    }
};

// Posts raw bytes, so a test can send text that is not JSON or a body signed wrongly.
Reply post(const QordevRunner& dev, const std::string& path, const QByteArray& body,
           const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", dev.port());
    const httplib::Result result =
        client.Post(path.c_str(), headers, body.toStdString(), "application/json");
    return result ? Reply{result->status, result->body} : Reply{};
}

Reply post(const QordevRunner& dev, const std::string& path, const QJsonObject& body) {
    return post(dev, path, compactJson(body));
}

// Runs qordev to its end, for cases that finish by themselves: refused options, refused
// configurations or a short --seconds.
ToolRun runQordev(const QStringList& args) {
    return runTool(qor::test::builtProgram("qordev"), args);
}

} // namespace

TEST(Qordev, PrintsItsPortFirstListensOnLoopbackOnlyAndStopsByItself) {
    // A plain QProcess rather than QordevRunner, so no configuration is passed and the process's
    // own exit code can be checked.
    QProcess process;
    process.start(qor::test::builtProgram("qordev"), {"--port", "0", "--seconds", "1"});
    // With --port 0 the system picks the port, and qordev reports it as its first line of output.
    ASSERT_TRUE(process.waitForReadyRead(10000));
    const int port = process.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    httplib::Client loopback("127.0.0.1", port);
    const auto page = loopback.Get("/ip");
    ASSERT_TRUE(page);
    // The /ip page shows the caller's address, here 127.0.0.1.
    EXPECT_EQ(page->body.find("<h2>127.0.0.1</h2>") != std::string::npos, true) << page->body;
    // Another loopback address of the same machine does not reach it.
    httplib::Client other("127.0.0.2", port);
    other.set_connection_timeout(2);
    // The two-second connection timeout keeps this refused request from holding up the test.
    EXPECT_FALSE(other.Get("/ip"));
    // --seconds 1 makes qordev end by itself with code 0, so nothing here stops it.
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(Qordev, RefusesBadOptionsAndConfigurations) {
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir.filePath(name);
    };
    // Bad command-line options end with code 64, whereas the configuration errors below end with
    // 2.
    for (const QStringList& args : {QStringList{"--bogus", "1"}, QStringList{"--port", "70000"},
                                    QStringList{"--port"}, QStringList{"--seconds", "-1"}}) {
        const ToolRun run = runQordev(args);
        EXPECT_EQ(run.exitCode, 64) << args.join(' ').toStdString();
        // The reason on its own line, then the usage.
        const QStringList lines = run.err.split(u'\n');
        EXPECT_TRUE(lines.value(0).startsWith("qordev: ")) << run.err.toStdString();
        EXPECT_TRUE(lines.value(1).startsWith("usage: qordev")) << run.err.toStdString();
    }
    // --help prints the usage on stdout, exits with 0 and leaves stderr empty.
    const ToolRun help = runQordev({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: qordev")) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
    // Each configuration pairs a file with part of the message qordev must print. All of them are
    // refused before qordev listens, so stdout, where the port would appear, stays empty.
    const struct {
        const char* name;
        QByteArray text;
        const char* reason;
    } configs[] = {
        {"a.json", "not json", "not a JSON object"},
        {"b.json", R"({"account": {"scenario": "sunny"}})", "unknown scenario \"sunny\""},
        {"c.json", R"({"account": {"scenarios": {"sendsms": "rainy"}}})", "rainy"},
        {"d.json", R"({"appid": "345"})", "appid must be a 32-bit integer"},
        {"e.json", R"({"ip": {"scenario": "maybe"}})", "maybe"},
        {"f.json", R"({"directory": []})", "directory must be an object"},
        {"g.json", R"({"directory": {"servers": [{"srvid": "1", "port": 70000}]}})",
         "directory.servers[0].port must be a port number"},
        {"h.json", R"({"directory": {"servers": [{"port": 0, "game": "sleepy"}]}})",
         "unknown mode \"sleepy\""},
        {"i.json", R"({"directory": {"groups": [{"name": 1}]}})", "directory.groups[0]"},
        {"j.json", R"({"directory": {"game_protocol": {"alphabet64": "abc"}}})", "alphabet64"},
    };
    for (const auto& c : configs) {
        const ToolRun run = runQordev({"--config", write(c.name, c.text), "--seconds", "1"});
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST(Qordev, RefusesAPortAnotherBackendHolds) {
    // The first qordev holds the port, so a second one asked to use it cannot bind: it ends with
    // code 1, says "cannot listen" and prints no port.
    QordevRunner running(devConfig("adult"));
    const ToolRun second = runQordev({"--port", QString::number(running.port()), "--seconds", "5"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("cannot listen")) << second.err.toStdString();
    EXPECT_TRUE(second.out.isEmpty());
}

TEST(Qordev, ChecksSignaturesByTheRuleItself) {
    QordevRunner dev(devConfig("adult"));
    // The worked example: game id 12, application id 345, phone 13800000000.
    const QJsonObject body{
        {"phone", "13800000000"},
        {"game_id", 12},
        {"appid", 345},
        {"sign", qor::test::independentHmac(kKey, "appid=345&game_id=12&phone=13800000000")}};
    // The pairs are joined as name=value with &, in name order: appid, game_id, phone.
    EXPECT_EQ(post(dev, "/api/user/sendsms", body).json()["msg"], QStringLiteral("发送成功"));
    // Names sort without regard to case, and the value of _device_info is signed as sent.
    QJsonObject login = loginBody();
    // With case ignored, _device_info comes first, because '_' sorts before the lowercase letters.
    login.insert("sign", qor::test::independentHmac(
                             kKey, "_device_info=%7B%7D&appid=345&device_id=d&game_id=12&"
                                   "password=pw-hidden-1&promote_id=0&username=u"));
    EXPECT_EQ(post(dev, "/api/user/login", login).json()["msg"], QStringLiteral("登录成功"));
}

TEST(Qordev, ChecksEveryAccountRequestBeforeAnsweringIt) {
    QordevRunner dev(devConfig("adult"));
    QJsonObject extra = loginBody();
    extra.insert("extra", 1);
    QJsonObject textGame = loginBody();
    textGame.insert("game_id", "12");
    QJsonObject missing = loginBody();
    missing.remove("device_id");
    QJsonObject otherApp = loginBody();
    otherApp.insert("appid", 346);
    // The code names the check that failed. 1000 means the body is not a JSON object, 1002 means
    // wrong members, wrong types or no sign, 1004 means a foreign appid, and 1001 means a
    // signature made with another key.
    const struct {
        const char* what;
        QByteArray body;
        int code;
    } cases[] = {
        {"not JSON", "appid=345", 1000},
        {"an array", "[1]", 1000},
        {"a member too many", compactJson(signedBody(extra)), 1002},
        {"a number as text", compactJson(signedBody(textGame)), 1002},
        {"a member missing", compactJson(signedBody(missing)), 1002},
        {"no sign", compactJson(loginBody()), 1002},
        {"another application", compactJson(signedBody(otherApp)), 1004},
        {"another key", compactJson(signedBody(loginBody(), "other")), 1001},
    };
    // A failed check still answers HTTP 200. Only the code, and the missing success message, tell
    // it apart from a success.
    for (const auto& c : cases) {
        const Reply reply = post(dev, "/api/user/login", c.body);
        EXPECT_EQ(reply.status, 200) << c.what;
        EXPECT_EQ(reply.json().value("code").toInt(), c.code) << c.what << ": " << reply.body;
        EXPECT_FALSE(reply.json().value("msg").toString().contains(QStringLiteral("成功")));
    }
    // The same login body signed correctly passes, so each refusal above came from the one change
    // in its case.
    const Reply good = post(dev, "/api/user/login", signedBody(loginBody()));
    EXPECT_EQ(good.json().value("msg").toString(), QStringLiteral("登录成功"));

    // Real-name verification also wants the token of the sign-in.
    const QJsonObject identification =
        signedBody({{"name", "n"}, {"idcard", "i"}, {"game_id", 12}, {"appid", 345}});
    // Without X-Token, the correctly signed request gets code 1005. With the configured token it
    // gets 200.
    EXPECT_EQ(post(dev, "/api/user/identification", compactJson(identification)).json()["code"],
              1005);
    EXPECT_EQ(
        post(dev, "/api/user/identification", compactJson(identification), {{"X-Token", "tk-1"}})
            .json()["code"],
        200);
}

TEST(Qordev, AGbkReplySaysItsCharacterSet) {
    // The gbk scenario encodes its replies in GBK and names that character set in Content-Type.
    QordevRunner dev(devConfig("gbk"));
    httplib::Client client("127.0.0.1", dev.port());
    const auto reply = client.Post(
        "/api/user/login", compactJson(signedBody(loginBody())).toStdString(), "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json; charset=GBK");
    const QByteArray body = QByteArray::fromStdString(reply->body);
    // Converting from GBK and back reproduces the bytes only if the whole body converts, not just
    // the message.
    const QString text = fromGbk(body);
    EXPECT_EQ(toGbk(text), body) << "the reply is GBK throughout";
    EXPECT_TRUE(text.contains(QStringLiteral("登录成功"))) << text.toStdString();
    // Read as UTF-8 the bytes say nothing.
    EXPECT_FALSE(QString::fromStdString(reply->body).contains(QStringLiteral("成功")));
}

TEST(Qordev, AnswersSignInAsTheScenarioSays) {
    // Per scenario: the HTTP status, the expected age_status in data, whether data carries ext,
    // and text the body must contain.
    const struct {
        const char* scenario;
        int status;
        int ageStatus; // -1: not a sign-in success
        bool ext;
        const char* bodyHas;
    } cases[] = {
        {"adult", 200, 2, false, "登录成功"},
        {"ext", 200, 2, true, "small_list"},
        {"unverified", 200, 0, false, "登录成功"},
        {"minor", 200, 3, false, "登录成功"},
        {"exists", 200, -1, false, "存在"},
        {"not_json", 200, -1, false, "<html>"},
        {"empty", 200, -1, false, ""},
        {"server_error", 500, -1, false, "\"code\":500"},
        {"redirect", 302, -1, false, "moved"},
    };
    // Each scenario gets its own qordev, and both sign-in paths must answer it the same way.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        QordevRunner dev(devConfig(c.scenario));
        for (const char* path : {"/api/user/login", "/api/user/phoneLogin"}) {
            // phoneLogin takes a phone, a numeric code and the two ids in place of the user name
            // and password.
            const QJsonObject body =
                std::string(path) == "/api/user/login"
                    ? loginBody()
                    : QJsonObject{{"phone", "1"}, {"code", 5}, {"game_id", 12}, {"appid", 345}};
            const Reply reply = post(dev, path, signedBody(body));
            EXPECT_EQ(reply.status, c.status);
            // For the empty scenario bodyHas is "", which find locates at 0 in any body, so only
            // the check below proves that the body is empty.
            EXPECT_NE(reply.body.find(c.bodyHas), std::string::npos) << reply.body;
            if (std::string(c.scenario) == "empty") {
                EXPECT_TRUE(reply.body.empty());
            }
            // A failure, or a body that is not JSON, yields an empty data object, and the failure
            // cases require exactly that.
            const QJsonObject data = reply.json().value("data").toObject();
            if (c.ageStatus < 0) {
                EXPECT_TRUE(data.isEmpty());
                continue;
            }
            // On success qordev hands out user 10001 and the configured token tk-1.
            EXPECT_EQ(data.value("age_status"), c.ageStatus);
            EXPECT_EQ(data.value("uid"), "10001");
            EXPECT_EQ(data.value("token"), "tk-1");
            EXPECT_EQ(data.contains("ext"), c.ext);
            if (c.ext) {
                // In the ext scenario data.ext.small_list holds two entries, the first with a
                // numeric small_id and a string nickname.
                const QJsonArray list = data["ext"]["small_list"].toArray();
                ASSERT_EQ(list.size(), 2);
                EXPECT_TRUE(list[0]["small_id"].isDouble());
                EXPECT_TRUE(list[0]["nickname"].isString());
            }
        }
    }
}

TEST(Qordev, ScenariosMayDifferPerCall) {
    QJsonObject config = devConfig("adult");
    // scenarios overrides the default scenario per call: sendsms answers as exists, while login
    // still follows adult.
    config["account"] =
        QJsonObject{{"scenario", "adult"}, {"scenarios", QJsonObject{{"sendsms", "exists"}}}};
    QordevRunner dev(config);
    const QJsonObject sms = signedBody({{"phone", "1"}, {"game_id", 12}, {"appid", 345}});
    EXPECT_TRUE(post(dev, "/api/user/sendsms", sms)
                    .json()["msg"]
                    .toString()
                    .contains(QStringLiteral("存在")));
    EXPECT_EQ(post(dev, "/api/user/login", signedBody(loginBody())).json()["msg"],
              QStringLiteral("登录成功"));
}

TEST(Qordev, LogsEveryRequestWithoutItsSecrets) {
    QordevRunner dev(devConfig("adult"));
    // Four requests go out: login with a token header, phoneLogin with a code, and two to an
    // unknown path, with a password in the query and in a form body.
    post(dev, "/api/user/login", compactJson(signedBody(loginBody())), {{"X-Token", "tk-secret"}});
    post(dev, "/api/user/phoneLogin",
         signedBody({{"phone", "1"}, {"code", 918273}, {"game_id", 12}, {"appid", 345}}));
    httplib::Client client("127.0.0.1", dev.port());
    client.Get("/nowhere?password=pw-in-query");
    client.Post("/nowhere", "password=pw-in-form", "application/x-www-form-urlencoded");

    // The log keeps the requests in the order they were sent, one JSON object per line.
    const QList<QJsonObject> entries = dev.requests();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]["path"], "/api/user/login");
    // Secret values are replaced by <hidden>, while body_types still records each member's type.
    EXPECT_EQ(entries[0]["body"]["password"], "<hidden>");
    EXPECT_EQ(entries[0]["body"]["username"], "u");
    EXPECT_EQ(entries[0]["body_types"]["password"], "string");
    EXPECT_EQ(entries[1]["body_types"]["code"], "number");
    EXPECT_EQ(entries[2]["path"], "/nowhere");
    EXPECT_EQ(entries[3]["method"], "POST");
    // A form body is not JSON, and the log records that as body_json false.
    EXPECT_EQ(entries[3]["body_json"], false);
    const QByteArray log = dev.logText();
    // None of the secrets appears anywhere in the log text, including the token that came as a
    // header.
    for (const char* secret : {"pw-hidden-1", "tk-secret", "918273", "pw-in-query", "pw-in-form"})
        EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST(Qordev, ServesTheDemoDirectoryWithItsGameServers) {
    // Started with no configuration at all.
    QordevRunner dev;
    httplib::Client client("127.0.0.1", dev.port());
    // The edition in the ANSI code page, naming the list on the same address.
    const httplib::Result edition = client.Get("/edition");
    ASSERT_TRUE(edition);
    // The edition body is converted from the ANSI code page before parsing. Its first modData
    // entry names the server list on this same qordev's address.
    const QJsonObject mod =
        QJsonDocument::fromJson(fromAnsi(QByteArray::fromStdString(edition->body)).toUtf8())
            .object()["modData"][0]
            .toObject();
    EXPECT_EQ(mod["name"], "青云志");
    EXPECT_EQ(mod["srvlist"], dev.url("/srvlist"));
    // /edition/broken answers 500, and /edition/portal answers a page that begins with <html>.
    EXPECT_EQ(client.Get("/edition/broken")->status, 500);
    EXPECT_EQ(client.Get("/edition/portal")->body.rfind("<html>", 0), 0u);

    const httplib::Result list = client.Get("/srvlist");
    ASSERT_TRUE(list);
    const QJsonObject document =
        QJsonDocument::fromJson(QByteArray::fromStdString(list->body)).object();
    QStringList groups;
    for (const QJsonValue& g : document["serverGroup"].toArray())
        groups << g["name"].toString();
    EXPECT_EQ(groups, (QStringList{"双线推荐", "电信专区", "-怀旧区"}));
    QStringList states;
    int proxied = 0;
    for (const QJsonValue& s : document["serverData"].toArray()) {
        states << QString::number(s["state"].toInt());
        // Counts the servers that carry a proxyport.
        proxied += s.toObject().contains("proxyport");
        // Every game server listens, and greets a client with the challenge.
        QTcpSocket socket;
        // The list gives each port as text, so it is converted to a number before connecting.
        socket.connectToHost("127.0.0.1", quint16(s["port"].toString().toInt()));
        ASSERT_TRUE(socket.waitForConnected(5000)) << s["srvid"].toString().toStdString();
        ASSERT_TRUE(socket.waitForReadyRead(5000));
        const QByteArray challenge = socket.readAll();
        EXPECT_TRUE(challenge.startsWith('#') && challenge.endsWith('!'));
    }
    // The states of the servers, in list order.
    EXPECT_EQ(states, (QStringList{"2", "1", "3", "4", "5", "2"}));
    EXPECT_EQ(proxied, 1);
    EXPECT_EQ(document["whitelist"].toArray().size(), 1);
}
