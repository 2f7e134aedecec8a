#include "account_service.h"

#include "dev_config.h"
#include "request_signature.h"
#include "router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>

namespace qor::dev {

namespace {

enum class Kind { String, Number };

struct Member {
    const char* name;
    Kind kind;
};

struct Call {
    const char* name; // the call's name in the configuration
    const char* path;
    std::vector<Member> members; // sign excluded
};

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

void reply(httplib::Response& response, const QJsonObject& object, int status = 200) {
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json; charset=utf-8");
}

void message(httplib::Response& response, int code, const QString& msg) {
    reply(response, {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}});
}

// What is wrong with the body, or nothing.
QString memberProblem(const Call& call, const QJsonObject& body) {
    QStringList expected{QStringLiteral("sign")};
    for (const Member& member : call.members) {
        const QString name = QLatin1StringView(member.name);
        expected.append(name);
        const QJsonValue value = body.value(name);
        if (value.isUndefined())
            return QStringLiteral("缺少 %1").arg(name);
        if ((member.kind == Kind::String && !value.isString()) ||
            (member.kind == Kind::Number && !value.isDouble()))
            return QStringLiteral("%1 类型错误").arg(name);
    }
    if (!body.value(u"sign").isString())
        return QStringLiteral("缺少 sign");
    for (const QString& name : body.keys())
        if (!expected.contains(name))
            return QStringLiteral("多余的 %1").arg(name);
    return {};
}

QJsonObject signInData(const AccountConfig& account, int ageStatus, bool withExt) {
    QJsonObject data{{QStringLiteral("uid"), account.uid},
                     {QStringLiteral("token"), account.token},
                     {QStringLiteral("age_status"), ageStatus}};
    if (withExt)
        data.insert(
            QStringLiteral("ext"),
            QJsonObject{
                {QStringLiteral("username"), account.username},
                {QStringLiteral("small_list"),
                 QJsonArray{QJsonObject{{QStringLiteral("small_id"), 101},
                                        {QStringLiteral("nickname"), QStringLiteral("小号一")}},
                            QJsonObject{{QStringLiteral("small_id"), 102},
                                        {QStringLiteral("nickname"), QStringLiteral("小号二")}}}}});
    return data;
}

// The reply of a call that passed every check, as the scenario says.
void answer(const Call& call, const QString& scenario, const AccountConfig& account,
            httplib::Response& response) {
    const QString name = QLatin1StringView(call.name);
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
    if (scenario == u"exists") {
        const QString msg = name == u"login" || name == u"phonelogin" ? QStringLiteral("账号不存在")
                            : name == u"identification" ? QStringLiteral("身份证号已存在")
                            : name == u"phonereg"       ? QStringLiteral("手机号已存在")
                                                        : QStringLiteral("手机号不存在");
        message(response, 1003, msg);
        return;
    }

    if (scenario == u"gbk") {
        // A success reply in GBK that says so, as some services answer.
        const QString text =
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 200},
                                      {QStringLiteral("msg"), name == u"sendsms"
                                                                  ? QStringLiteral("发送成功")
                                                                  : QStringLiteral("登录成功")},
                                      {QStringLiteral("data"), signInData(account, 2, false)}})
                .toJson(QJsonDocument::Compact);
        QStringEncoder gbk("GBK");
        const QByteArray body = gbk.encode(text);
        response.set_content(body.toStdString(), "application/json; charset=GBK");
        return;
    }

    // Success: adult, ext, unverified, minor.
    if (name == u"login" || name == u"phonelogin") {
        const int age = scenario == u"unverified" ? 0 : scenario == u"minor" ? 3 : 2;
        reply(response, {{QStringLiteral("code"), 200},
                         {QStringLiteral("msg"), QStringLiteral("登录成功")},
                         {QStringLiteral("data"), signInData(account, age, scenario == u"ext")}});
    } else if (name == u"sendsms") {
        message(response, 200, QStringLiteral("发送成功"));
    } else if (name == u"phonereg") {
        reply(response,
              {{QStringLiteral("code"), 200},
               {QStringLiteral("msg"), QStringLiteral("注册成功")},
               {QStringLiteral("data"), QJsonObject{{QStringLiteral("uid"), account.uid},
                                                    {QStringLiteral("token"), account.token}}}});
    } else {
        reply(response, {{QStringLiteral("code"), 200},
                         {QStringLiteral("msg"), QStringLiteral("认证成功")},
                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("age_status"),
                                                               scenario == u"minor" ? 3 : 2}}}});
    }
}

void handle(const Call& call, const DevConfig& config, const httplib::Request& request,
            httplib::Response& response) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return message(response, 1000, QStringLiteral("请求格式错误"));
    QJsonObject body = document.object();
    if (const QString problem = memberProblem(call, body); !problem.isEmpty())
        return message(response, 1002, QStringLiteral("参数错误: ") + problem);
    if (body.value(u"appid").toInteger() != config.appid ||
        body.value(u"game_id").toInteger() != config.gameId)
        return message(response, 1004, QStringLiteral("应用或游戏不匹配"));

    const QString sign = body.take(QStringLiteral("sign")).toString();
    if (sign != requestSignature(body, config.appKey))
        return message(response, 1001, QStringLiteral("签名错误"));

    if (QLatin1StringView(call.name) == u"identification" &&
        QString::fromStdString(request.get_header_value("X-Token")) != config.account.token)
        return message(response, 1005, QStringLiteral("令牌无效"));

    answer(call, config.account.scenarioFor(QLatin1StringView(call.name)), config.account,
           response);
}

} // namespace

void addAccountService(Router& router, const DevConfig& config) {
    for (const Call& call : calls())
        router.post(call.path,
                    [&call, &config](const httplib::Request& request, httplib::Response& response) {
                        handle(call, config, request, response);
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
