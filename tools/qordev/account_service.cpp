/*
 * Serves a development account backend over HTTP. The calls() table names five POST calls, their
 * paths and the body members each expects. addAccountService registers one handler per call, and
 * every handler runs handle(). handle() checks the body in a fixed order (JSON, members,
 * appid/game_id, signature, token, SMS code), and that order decides which error code a bad
 * request gets. answer() then shapes the reply from the scenario the configuration sets for that
 * call. One AccountMemory is shared through a shared_ptr by every handler and by /dev/sms, and its
 * mutex serialises their access.
 */
#include "account_service.h"

#include "codec/ansi_text.h"

#include "dev_config.h"
#include "request_signature.h"
#include "router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QUrlQuery>

#include <memory>
#include <mutex>
#include <optional>

namespace qor::dev {

namespace {

// String members must be JSON strings and Number members JSON numbers, so a Number member sent as
// "101" fails the type check.
enum class Kind { String, Number };

struct Member {
    const char* name;
    Kind kind;
};

// Members are checked in the order they are listed, and only the first problem found is reported.
struct Call {
    const char* name; // the call's name in the configuration
    const char* path;
    std::vector<Member> members; // sign excluded
};

// The list is a function-local static that is never changed, so the references addAccountService
// captures to its elements stay valid for the life of the program.
const std::vector<Call>& calls() {
    using K = Kind;
    static const std::vector<Call> list{
        {"login",
         "/api/user/login",
         {{"username", K::String},
          {"password", K::String},
          {"game_id", K::Number},
          {"appid", K::Number},
          {"device_id", K::String},
          {"promote_id", K::String},
          {"_device_info", K::String}}},
        {"sendsms",
         "/api/user/sendsms",
         {{"phone", K::String}, {"game_id", K::Number}, {"appid", K::Number}}},
        {"phonereg",
         "/api/user/phoneReg",
         {{"phone", K::String},
          {"code", K::Number},
          {"game_id", K::Number},
          {"appid", K::Number},
          {"question", K::String},
          {"answer", K::String}}},
        {"phonelogin",
         "/api/user/phoneLogin",
         {{"phone", K::String}, {"code", K::Number}, {"game_id", K::Number}, {"appid", K::Number}}},
        {"identification",
         "/api/user/identification",
         {{"name", K::String},
          {"idcard", K::String},
          {"game_id", K::Number},
          {"appid", K::Number}}},
    };
    return list;
}

// Status defaults to 200, and the body is always compact UTF-8 JSON.
void reply(httplib::Response& response, const QJsonObject& object, int status = 200) {
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

// The application code goes in the body while the HTTP status stays 200. Errors such as 1001
// therefore arrive as HTTP 200, and clients must read "code".
void message(httplib::Response& response, int code, const QString& msg) {
    reply(response, {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}});
}

// What is wrong with the body, or nothing.
QString memberProblem(const Call& call, const QJsonObject& body) {
    // sign is put in the allowed list first so the extra-key check below accepts it.
    QStringList expected{QStringLiteral("sign")};
    for (const Member& member : call.members) {
        const QString name = QLatin1StringView(member.name);
        expected.append(name);
        const QJsonValue value = body.value(name);
        // For each member in table order, a missing value is checked before its type. A body
        // lacking both username and password reports only "缺少 username".
        if (value.isUndefined())
            return QStringLiteral("缺少 %1").arg(name);
        if ((member.kind == Kind::String && !value.isString()) ||
            (member.kind == Kind::Number && !value.isDouble()))
            return QStringLiteral("%1 类型错误").arg(name);
    }
    // sign is checked only after every listed member passed, so a body with several faults reports
    // sign last.
    if (!body.value(u"sign").isString())
        return QStringLiteral("缺少 sign");
    // Unknown keys are checked last. QJsonObject keys come out sorted, so with two extras the
    // alphabetically first one is named.
    for (const QString& name : body.keys())
        if (!expected.contains(name))
            return QStringLiteral("多余的 %1").arg(name);
    return {};
}

// ageStatus is passed through unchanged, and the ext object is added only when withExt is true.
QJsonObject signInData(const AccountConfig& account, int ageStatus, bool withExt) {
    QJsonObject data{{QStringLiteral("uid"), account.uid},
                     {QStringLiteral("token"), account.token},
                     {QStringLiteral("age_status"), ageStatus}};
    if (!withExt)
        return data;
    QJsonObject ext{{QStringLiteral("username"), account.username}};
    // With no subAccounts configured, two default sub-accounts (101, 102) are sent. A configured
    // array is sent as it is. Any other value, such as null, leaves small_list out of ext.
    if (account.subAccounts.isUndefined())
        ext.insert(QStringLiteral("small_list"),
                   QJsonArray{QJsonObject{{QStringLiteral("small_id"), 101},
                                          {QStringLiteral("nickname"), QStringLiteral("小号一")}},
                              QJsonObject{{QStringLiteral("small_id"), 102},
                                          {QStringLiteral("nickname"), QStringLiteral("小号二")}}});
    else if (account.subAccounts.isArray())
        ext.insert(QStringLiteral("small_list"), account.subAccounts);
    data.insert(QStringLiteral("ext"), ext);
    return data;
}

// What the service remembers while it runs: the SMS codes it "sent" (tests read them at
// /dev/sms) and the numbers registered.
class AccountMemory {
public:
    struct Sent {
        QString phone;
        qint32 code;
    };

    qint32 send(const QString& phone) {
        // bounded(100000, 1000000) excludes the upper end, so every code has six digits.
        const auto code = static_cast<qint32>(QRandomGenerator::global()->bounded(100000, 1000000));
        const std::lock_guard lock(mutex_);
        sent_.append({phone, code});
        return code;
    }
    // The last code sent to the number, if any.
    std::optional<qint32> codeFor(const QString& phone) const {
        const std::lock_guard lock(mutex_);
        // The search runs from the newest entry, so after several sends to one number only the
        // latest code is accepted.
        for (auto it = sent_.crbegin(); it != sent_.crend(); ++it)
            if (it->phone == phone)
                return it->code;
        return std::nullopt;
    }
    QList<Sent> sent() const {
        // A copy is returned under the lock, so the caller iterates without holding the mutex.
        const std::lock_guard lock(mutex_);
        return sent_;
    }
    // False when the number was registered before.
    bool registerPhone(const QString& phone) {
        const std::lock_guard lock(mutex_);
        if (registered_.contains(phone))
            return false;
        registered_.insert(phone);
        return true;
    }

private:
    mutable std::mutex mutex_;
    QList<Sent> sent_;
    QSet<QString> registered_;
};

// The reply of a call that passed every check, as the scenario says.
void answer(const Call& call, const QString& scenario, const AccountConfig& account,
            const QJsonObject& body, AccountMemory& memory, httplib::Response& response) {
    const QString name = QLatin1StringView(call.name);
    // login and phonelogin share the sign-in reply shape.
    const bool signIn = name == u"login" || name == u"phonelogin";
    // The first four scenarios do not depend on the call name. not_json and empty bypass reply(),
    // so the body is not JSON, or has no content at all.
    if (scenario == u"not_json") {
        response.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
        return;
    }
    if (scenario == u"empty") {
        response.set_content("", "application/json");
        return;
    }
    if (scenario == u"server_error") {
        reply(response,
              {{QStringLiteral("code"), 500},
               {QStringLiteral("msg"), QStringLiteral("服务器内部错误")}},
              500);
        return;
    }
    if (scenario == u"redirect") {
        response.status = 302;
        response.set_header("Location", "/redirected");
        response.set_content("<html><body>moved to /redirected</body></html>", "text/html");
        return;
    }
    // The message depends on the call, and sendsms falls to the last branch with "手机号不存在".
    if (scenario == u"exists") {
        const QString msg = name == u"login" || name == u"phonelogin" ? QStringLiteral("账号不存在")
                            : name == u"identification" ? QStringLiteral("身份证号已存在")
                            : name == u"phonereg"       ? QStringLiteral("手机号已存在")
                                                        : QStringLiteral("手机号不存在");
        message(response, 1003, msg);
        return;
    }

    // identification is refused with code 1007; every other call gets 1003.
    if (scenario == u"refused") {
        // A msg with neither "存在" nor "成功".
        const QString msg = name == u"login"        ? QStringLiteral("密码错误")
                            : name == u"phonelogin" ? QStringLiteral("验证码已失效")
                            : name == u"sendsms" ? QStringLiteral("发送过于频繁，请稍后再试")
                            : name == u"identification" ? QStringLiteral("姓名与身份证号不匹配")
                                                        : QStringLiteral("验证码错误");
        message(response, name == u"identification" ? 1007 : 1003, msg);
        return;
    }
    // sendsms still records a code here, so /dev/sms shows it even though the reply carries no
    // data.
    if (scenario == u"no_data") {
        // Success without a data object.
        message(response, 200,
                signIn                      ? QStringLiteral("登录成功")
                : name == u"phonereg"       ? QStringLiteral("注册成功")
                : name == u"identification" ? QStringLiteral("认证成功")
                                            : QStringLiteral("发送成功"));
        if (name == u"sendsms")
            memory.send(body.value(u"phone").toString());
        return;
    }

    // Every call, not only sign-ins, gets age 2 sign-in data without ext. The message is "登录成功"
    // for any call but sendsms.
    if (scenario == u"gbk") {
        // A success reply in GBK that says so, as some services answer.
        const QString text =
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 200},
                                      {QStringLiteral("msg"), name == u"sendsms"
                                                                  ? QStringLiteral("发送成功")
                                                                  : QStringLiteral("登录成功")},
                                      {QStringLiteral("data"), signInData(account, 2, false)}})
                .toJson(QJsonDocument::Compact);
        const QByteArray bytes = toGbk(text);
        response.set_content(bytes.toStdString(), "application/json; charset=GBK");
        if (name == u"sendsms")
            memory.send(body.value(u"phone").toString());
        return;
    }

    // Success: adult, ext, unverified, minor, other_age.
    if (signIn) {
        // unverified gives 0, minor 3 and other_age 1. adult, ext and any unknown scenario fall to
        // 2; ext also adds the ext object.
        const int age = scenario == u"unverified"  ? 0
                        : scenario == u"minor"     ? 3
                        : scenario == u"other_age" ? 1
                                                   : 2;
        reply(response, {{QStringLiteral("code"), 200},
                         {QStringLiteral("msg"), QStringLiteral("登录成功")},
                         {QStringLiteral("data"), signInData(account, age, scenario == u"ext")}});
    } else if (name == u"sendsms") {
        memory.send(body.value(u"phone").toString());
        message(response, 200, QStringLiteral("发送成功"));
    } else if (name == u"phonereg") {
        // Registration is remembered across requests, so registering the same phone a second time
        // gets 1003 even in a success scenario.
        if (!memory.registerPhone(body.value(u"phone").toString())) {
            message(response, 1003, QStringLiteral("该手机号已存在"));
            return;
        }
        reply(response,
              {{QStringLiteral("code"), 200},
               {QStringLiteral("msg"), QStringLiteral("注册成功")},
               {QStringLiteral("data"), QJsonObject{{QStringLiteral("uid"), account.uid},
                                                    {QStringLiteral("token"), account.token}}}});
    } else {
        // This branch is reached only by identification. Its age_status follows the same scenario
        // mapping as sign-in, except that unverified gives 2 here.
        reply(response, {{QStringLiteral("code"), 200},
                         {QStringLiteral("msg"), QStringLiteral("认证成功")},
                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("age_status"),
                                                               scenario == u"minor"       ? 3
                                                               : scenario == u"other_age" ? 1
                                                                                          : 2}}}});
    }
}

void handle(const Call& call, const DevConfig& config, AccountMemory& memory,
            const httplib::Request& request, httplib::Response& response) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    // Both unparsable bytes and valid JSON that is not an object, such as an array, get 1000.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return message(response, 1000, QStringLiteral("请求格式错误"));
    QJsonObject body = document.object();
    if (const QString problem = memberProblem(call, body); !problem.isEmpty())
        return message(response, 1002, QStringLiteral("参数错误: ") + problem);
    // memberProblem already required appid and game_id to be numbers, so toInteger reads real
    // values here.
    if (body.value(u"appid").toInteger() != config.appid ||
        body.value(u"game_id").toInteger() != config.gameId)
        return message(response, 1004, QStringLiteral("应用或游戏不匹配"));

    // take() removes sign before the signature is computed, so the signature covers only the other
    // members.
    const QString sign = body.take(QStringLiteral("sign")).toString();
    if (sign != requestSignature(body, config.appKey))
        return message(response, 1001, QStringLiteral("签名错误"));

    // Only identification needs an X-Token header matching the configured token. It is checked
    // after the signature, so a bad signature reports 1001 first.
    if (QLatin1StringView(call.name) == u"identification" &&
        QString::fromStdString(request.get_header_value("X-Token")) != config.account.token)
        return message(response, 1005, QStringLiteral("令牌无效"));

    // A number that was sent a code must give that code.
    if (body.contains(u"code")) {
        // Only phonereg and phonelogin carry code. If no code was ever sent to the number, any
        // code passes; otherwise it must equal the latest code sent.
        const std::optional<qint32> sent = memory.codeFor(body.value(u"phone").toString());
        if (sent && body.value(u"code").toInteger() != *sent)
            return message(response, 1006, QStringLiteral("验证码错误"));
    }

    // The scenario is looked up per call name, so each call can be set to behave differently.
    answer(call, config.account.scenarioFor(QLatin1StringView(call.name)), config.account, body,
           memory, response);
}

// The codes sent, in order, or with ?phone=N the last one sent to that number (404 when none).
void sentCodes(const AccountMemory& memory, const httplib::Request& request,
               httplib::Response& response) {
    // With ?phone=N the reply holds only that number's latest code. Without it, the reply lists
    // every code sent, oldest first.
    if (request.has_param("phone")) {
        const QString phone = QString::fromStdString(request.get_param_value("phone"));
        const std::optional<qint32> code = memory.codeFor(phone);
        if (!code)
            return reply(response, {{QStringLiteral("msg"), QStringLiteral("no code sent")}}, 404);
        return reply(response, {{QStringLiteral("phone"), phone}, {QStringLiteral("code"), *code}});
    }
    QJsonArray codes;
    for (const AccountMemory::Sent& sent : memory.sent())
        codes.append(QJsonObject{{QStringLiteral("phone"), sent.phone},
                                 {QStringLiteral("code"), sent.code}});
    reply(response, {{QStringLiteral("codes"), codes}});
}

} // namespace

void addAccountService(Router& router, const DevConfig& config) {
    // The shared_ptr keeps the memory alive after this function returns, because each lambda holds
    // its own copy.
    const auto memory = std::make_shared<AccountMemory>();
    // config is captured by reference, so the DevConfig must outlive the router's handlers.
    for (const Call& call : calls())
        router.post(call.path, [&call, &config, memory](const httplib::Request& request,
                                                        httplib::Response& response) {
            handle(call, config, *memory, request, response);
        });
    router.get("/dev/sms", [memory](const httplib::Request& request, httplib::Response& response) {
        sentCodes(*memory, request, response);
    });
    // Where the redirect scenario points; a client that follows it shows up in the log here.
    const auto redirected = [&config](const httplib::Request&, httplib::Response& response) {
        reply(response, {{QStringLiteral("code"), 200},
                         {QStringLiteral("msg"), QStringLiteral("跳转后登录成功")},
                         {QStringLiteral("data"), signInData(config.account, 2, false)}});
    };
    router.get("/redirected", redirected);
    router.post("/redirected", redirected);
}

} // namespace qor::dev
