// The account service client against qordev (and two small servers of the test's own).
#include "account/qor_game_sdk.h"
#include "independent_hmac.h"

#include "datfile/extension_block.h"
#include "net/http_access.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "reserved_port.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using qor::test::QordevRunner;

namespace {

// The key holds non-ASCII characters, so the signature checks also cover how the key's text
// becomes bytes; expected signatures come from qor::test::independentHmac rather than from the
// client under test.
const QString kKey = QStringLiteral("test-key-密钥");
// kToken is the token qordev is configured to hand out, the token the identification case sends,
// and one of the texts the log test requires to be absent.
const QString kToken = QStringLiteral("token-4711");

// The key, appid 345 and game_id 12 here must match what each test passes to TQorGameSdk, or the
// expected members and signatures would not match; scenario picks qordev's reply and ip configures
// its address page.
QJsonObject devConfig(const QString& scenario, const QJsonObject& ip = {}) {
    return {{"app_key", kKey},
            {"appid", 345},
            {"game_id", 12},
            {"account", QJsonObject{{"scenario", scenario}, {"token", kToken}}},
            {"ip", ip}};
}

// Only the account base and the IP page are overridden; everything else keeps
// LauncherExtension::defaults(), and an empty ipPage is passed on as it is.
LauncherExtension endpoints(const QString& base, const QString& ipPage = QString()) {
    LauncherExtension e = LauncherExtension::defaults();
    e.accountBase = base;
    e.ipPage = ipPage;
    return e;
}

QString hmac(const QString& text) {
    return qor::test::independentHmac(kKey, text);
}

// Header names are compared case-insensitively, as HTTP treats them, so the check does not depend
// on the spelling the log records.
bool hasHeader(const QJsonObject& entry, const QString& name) {
    const QJsonObject headers = entry.value(u"headers").toObject();
    for (const QString& key : headers.keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reply conventions only need `msg`; a JSON reply with "成功" means the service accepted it.
QString msgOf(const QString& reply) {
    // A reply that is not JSON, or has no msg, gives an empty string, so a contains check simply
    // fails.
    return QJsonDocument::fromJson(reply.toUtf8()).object().value(u"msg").toString();
}

} // namespace

TEST(TQorGameSdk, EveryCallSendsExactlyItsMembersSignedUnderTheApplicationKey) {
    HttpAccess http;
    QordevRunner dev(devConfig("adult"));
    // The 7 passed here is expected back in the login body as the string promote_id "7".
    TQorGameSdk sdk(http, 345, kKey, 12, 7, endpoints(dev.url()));
    const QString deviceText = QStringLiteral("{\"os\":\"Windows10\",\"w\":\"a b~\"}");
    // deviceText form-encoded: braces, quotes, colon and comma become %XX, the blank becomes "+"
    // and "~" becomes "%7E", so "a b~" travels as "a+b%7E".
    const QString encodedDevice =
        QStringLiteral("%7B%22os%22%3A%22Windows10%22%2C%22w%22%3A%22a+b%7E%22%7D");

    struct Case {
        std::function<QString()> call;
        QString path;
        // Compared as a whole object, so a missing or an extra member fails the case, not only a
        // wrong type.
        QJsonObject types;  // member -> JSON type
        // Members left out here, such as password and code, are checked only through the
        // signature.
        QJsonObject values; // the members that the log shows in the clear
        // Every member but sign, sorted by name and joined as name=value with "&"; values are
        // trimmed and not URL-encoded ("DEV=", "pw 1"), _device_info appears in its encoded form,
        // and an empty value still appears, as "answer=".
        QString signedText;
        // Whether the request must carry an X-Token header.
        bool token;
    };
    // In the login case both name and password are trimmed at their ends only ("\tpw 1 " signs as
    // "pw 1"); "_device_info" sorts before "appid" because "_" precedes the lower-case letters.
    const Case cases[] = {
        {[&] { return sdk.User_login(QStringLiteral(" 玩家一 "), "\tpw 1 ", "DEV=", deviceText); },
         "/api/user/login",
         {{"username", "string"},
          {"password", "string"},
          {"game_id", "number"},
          {"appid", "number"},
          {"device_id", "string"},
          {"promote_id", "string"},
          {"_device_info", "string"},
          {"sign", "string"}},
         {{"username", QStringLiteral("玩家一")},
          {"game_id", 12},
          {"appid", 345},
          {"device_id", "DEV="},
          {"promote_id", "7"},
          {"_device_info", encodedDevice}},
         QStringLiteral("_device_info=") + encodedDevice +
             QStringLiteral("&appid=345&device_id=DEV=&game_id=12&password=pw 1&promote_id=7&"
                            "username=玩家一"),
         false},
        // The worked example: blanks around the number do not travel.
        {[&] { return sdk.User_sendsms(" 13900000000 "); },
         "/api/user/sendsms",
         {{"phone", "string"}, {"game_id", "number"}, {"appid", "number"}, {"sign", "string"}},
         {{"phone", "13900000000"}, {"game_id", 12}, {"appid", 345}},
         "appid=345&game_id=12&phone=13900000000",
         false},
        {[&] { return sdk.User_PhoneReg("13800000000", 123456, " q ", ""); },
         "/api/user/phoneReg",
         {{"phone", "string"},
          {"code", "number"},
          {"game_id", "number"},
          {"appid", "number"},
          {"question", "string"},
          {"answer", "string"},
          {"sign", "string"}},
         {{"phone", "13800000000"},
          {"game_id", 12},
          {"appid", 345},
          {"question", "q"},
          {"answer", ""}},
         "answer=&appid=345&code=123456&game_id=12&phone=13800000000&question=q",
         false},
        {[&] { return sdk.User_PhoneLogin("13800000000", 42); },
         "/api/user/phoneLogin",
         {{"phone", "string"},
          {"code", "number"},
          {"game_id", "number"},
          {"appid", "number"},
          {"sign", "string"}},
         {{"phone", "13800000000"}, {"game_id", 12}, {"appid", 345}},
         "appid=345&code=42&game_id=12&phone=13800000000",
         false},
        {[&] {
             // The only case that passes a token, so the only one that expects X-Token; the
             // trailing blank after the id number is dropped before sending and signing.
             return sdk.User_Identification(QStringLiteral(" 张三 "), "11010519491231002X ",
                                            kToken);
         },
         "/api/user/identification",
         {{"name", "string"},
          {"idcard", "string"},
          {"game_id", "number"},
          {"appid", "number"},
          {"sign", "string"}},
         {{"name", QStringLiteral("张三")},
          {"idcard", "11010519491231002X"},
          {"game_id", 12},
          {"appid", 345}},
         QStringLiteral("appid=345&game_id=12&idcard=11010519491231002X&name=张三"),
         true},
    };
    // One qordev serves all cases, but each case calls a different path once, so each path's log
    // holds exactly one entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString reply = c.call();
        EXPECT_TRUE(msgOf(reply).contains(QStringLiteral("成功"))) << reply.toStdString();
        const QList<QJsonObject> logged = dev.requests(c.path);
        ASSERT_EQ(logged.size(), 1);
        const QJsonObject& entry = logged.first();
        EXPECT_EQ(entry.value(u"method").toString(), "POST");
        // Content-Type is looked up under this exact spelling, unlike X-Token, which goes through
        // hasHeader.
        EXPECT_EQ(entry.value(u"headers").toObject().value(u"Content-Type").toString(),
                  "application/json");
        EXPECT_EQ(hasHeader(entry, "X-Token"), c.token);
        EXPECT_EQ(entry.value(u"body_types").toObject(), c.types);
        const QJsonObject body = entry.value(u"body").toObject();
        // The key is streamed on failure so the message names the member that differed.
        for (auto it = c.values.begin(); it != c.values.end(); ++it)
            EXPECT_EQ(body.value(it.key()), it.value()) << it.key().toStdString();
        // The signature covers the hidden values too, so it also proves them.
        EXPECT_EQ(body.value(u"sign").toString(), hmac(c.signedText));
    }
}

// With an empty token the service answers with its invalid-token message, and the logged
// identification request must carry no X-Token header.
TEST(TQorGameSdk, EmptyTokenSendsNoHeaderAndAWrongKeyIsRefused) {
    HttpAccess http;
    QordevRunner dev(devConfig("adult"));
    TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url()));
    EXPECT_EQ(msgOf(sdk.User_Identification("n", "i", QString())), QStringLiteral("令牌无效"));
    EXPECT_FALSE(hasHeader(dev.requests("/api/user/identification").value(0), "X-Token"));

    // A base ending in "/" still reaches the API path, since the reply comes from qordev's
    // signature check; a key other than the one qordev holds is refused there.
    TQorGameSdk wrongKey(http, 345, QStringLiteral("another key"), 12, 0,
                         endpoints(dev.url() + "/"));
    EXPECT_EQ(msgOf(wrongKey.User_sendsms("1")), QStringLiteral("签名错误"));
}

// A qordev is started per scenario, so each count starts at zero: exactly one request per call
// means no retry, and the body comes back as sent, whether a 500 JSON, HTML, empty text or a
// redirect's page.
TEST(TQorGameSdk, RepliesReachTheCallerUnchangedWhateverTheirStatus) {
    HttpAccess http;
    const struct {
        const char* scenario;
        QString reply;
    } cases[] = {
        {"server_error", QStringLiteral("{\"code\":500,\"msg\":\"服务器内部错误\"}")},
        {"not_json", "<html><body><h1>502 Bad Gateway</h1></body></html>"},
        {"empty", ""},
        {"exists", QStringLiteral("{\"code\":1003,\"msg\":\"账号不存在\"}")},
        // A redirect is not followed: its own body comes back and its target is never asked.
        {"redirect", "<html><body>moved to /redirected</body></html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        QordevRunner dev(devConfig(c.scenario));
        TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url()));
        EXPECT_EQ(sdk.User_login("u", "p", "d", "{}"), c.reply);
        EXPECT_EQ(dev.requests().size(), 1);
        EXPECT_TRUE(dev.requests("/redirected").isEmpty());
    }
}

TEST(TQorGameSdk, ARepliesDeclaredCharacterSetDecidesHowItIsRead) {
    HttpAccess http;
    QordevRunner dev(devConfig("gbk"));
    // qordev's gbk scenario sends the reply in GBK and declares that character set.
    TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url()));
    // The service sends GBK and says so; read as UTF-8 neither "成功" nor "存在" would be found.
    const QString reply = sdk.User_login("u", "p", "d", "{}");
    EXPECT_EQ(msgOf(reply), QStringLiteral("登录成功")) << reply.toStdString();
    // The token is ASCII, so this holds either way; the msg check above is the one that proves the
    // decoding.
    EXPECT_TRUE(reply.contains(kToken));
}

TEST(TQorGameSdk, NoReplyGivesEmptyTextWithinTheTimeOuts) {
    HttpAccess http;
    // The silent server accepts the connection but never answers, so only the receive timeout can
    // end the call.
    QTcpServer silent; // accepts connections and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const test::ReservedPort closed;

    AccountTimeouts timeouts;
    // Four 300 ms limits add up to 1.2 s, well inside the 10 s bound checked below.
    timeouts.resolve = timeouts.connect = timeouts.send = 300;
    timeouts.receive = 300;
    // Both ports must give empty text: the silent server's and the one taken from ReservedPort.
    for (const quint16 port : {silent.serverPort(), closed.port()}) {
        TQorGameSdk sdk(http, 345, kKey, 12, 0,
                        endpoints(QStringLiteral("http://127.0.0.1:%1").arg(port)), timeouts);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(sdk.User_sendsms("13800000000"), QString()) << port;
        EXPECT_LT(clock.elapsed(), 10000) << port;
    }
}

TEST(TQorGameSdk, AddressesThatAreNotHttpSendNothing) {
    HttpAccess http;
    // An empty base, a non-HTTP scheme, a missing scheme and a scheme without a host: each must
    // give empty text from both the account call and GetIp.
    for (const QString& base : {QString(), QStringLiteral("ftp://127.0.0.1:1"),
                                QStringLiteral("127.0.0.1:80"), QStringLiteral("http://")}) {
        TQorGameSdk sdk(http, 1, kKey, 1, 0, endpoints(base, base));
        EXPECT_EQ(sdk.User_sendsms("1"), QString()) << base.toStdString();
        EXPECT_EQ(sdk.GetIp(), QString()) << base.toStdString();
    }
}

TEST(TQorGameSdk, GetIpKeepsASuccessAndRetriesAfterAFailure) {
    HttpAccess http;
    const QString page = QStringLiteral("/static/customercare/yourIP.asp");
    {
        // fail_first 1: the first lookup fails and gives empty text, the second succeeds, and the
        // third comes from memory, so the page sees only two requests.
        QordevRunner dev(devConfig("adult", {{"fail_first", 1}, {"address", "203.0.113.7"}}));
        TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url(), dev.url(page)));
        EXPECT_EQ(sdk.GetIp(), QString());
        EXPECT_EQ(sdk.GetIp(), "203.0.113.7");
        EXPECT_EQ(sdk.GetIp(), "203.0.113.7");
        EXPECT_EQ(dev.requests(page).size(), 2);
    }
    {
        // When the page never yields an address, nothing is remembered: each GetIp asks again,
        // giving two requests for two calls.
        QordevRunner dev(devConfig("adult", {{"scenario", "no_h2"}}));
        TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url(), dev.url(page)));
        EXPECT_EQ(sdk.GetIp(), QString());
        EXPECT_EQ(sdk.GetIp(), QString());
        EXPECT_EQ(dev.requests(page).size(), 2);
    }
    // An empty path and "/" both name only the host, and the lookup must land on the page path
    // above.
    for (const QString& host : {QString(), QStringLiteral("/")}) {
        // A configured address that names only a host gets the page's usual path.
        QordevRunner dev(devConfig("adult", {{"address", "198.51.100.2"}}));
        TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url(), dev.url(host)));
        EXPECT_EQ(sdk.GetIp(), "198.51.100.2");
        EXPECT_EQ(dev.requests(page).size(), 1);
    }
    {
        // The page may move: the lookup follows redirects, and reports the caller's address.
        QordevRunner dev(devConfig("adult", {{"scenario", "redirect"}}));
        TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url(), dev.url("/ip")));
        EXPECT_EQ(sdk.GetIp(), "127.0.0.1");
        EXPECT_EQ(dev.requests("/ip/final").size(), 1);
    }
}

namespace {
// A QtMessageHandler is a plain function pointer and cannot capture, so the list is reached
// through this pointer, which is set only while capture is installed.
QStringList* capturedMessages = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    capturedMessages->append(message);
}
} // namespace

TEST(TQorGameSdk, NoSecretReachesEitherLog) {
    HttpAccess http;
    const QString password = QStringLiteral("pw-Very-Secret-31");
    QordevRunner dev(devConfig("adult"));
    QStringList messages;
    capturedMessages = &messages;
    // Turns on every qor.* category so the client's debug lines are emitted and captured as well.
    QLoggingCategory::setFilterRules(QStringLiteral("qor.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    {
        TQorGameSdk sdk(http, 345, kKey, 12, 0, endpoints(dev.url()));
        const QString reply = sdk.User_login("player", password, "d", "{}");
        EXPECT_TRUE(reply.contains(kToken)) << "the reply carries the token";
        sdk.User_PhoneLogin("13800000000", 918273);
        sdk.User_PhoneReg("13800000000", 918273, "", "");
        sdk.User_Identification("n", "i", kToken);
    }
    // Handler, filter rules and pointer are restored so later tests neither log into a dead list
    // nor keep the qor.* rules.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    capturedMessages = nullptr;

    // Without this, an empty capture would let the secret checks pass without having looked at
    // anything.
    EXPECT_FALSE(messages.isEmpty()) << "the client logs its calls";
    // The service's own log and the client's messages are searched together.
    const QString logs = QString::fromUtf8(dev.logText()) + messages.join(u'\n');
    EXPECT_EQ(dev.requests().size(), 4);
    // 918273 is the code both phone calls send; the token comes back in the login reply and is
    // also sent with the identification.
    for (const QString& secret : {password, QStringLiteral("918273"), kToken, kKey})
        EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
}
