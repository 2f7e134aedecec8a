/*
 * Registers the directory routes: /edition, two HTML answers under it, and /srvlist. The edition
 * document is built on each request because its URLs follow the request's Host, and it is sent
 * labelled GBK. The server list is serialized once at registration from the servers passed in. The
 * /edition handler keeps a reference to config, so the configuration must outlive the router.
 */
#include "directory_service.h"

#include "directory_config.h"
#include "router.h"

#include "codec/ansi_text.h"

#include <QJsonDocument>

namespace qor::dev {

namespace {

// The address the client reached this backend at, so that the documents point back at it.
QString baseOf(const httplib::Request& request) {
    const std::string host = request.get_header_value("Host");
    return QStringLiteral("http://%1")
        .arg(host.empty() ? QStringLiteral("127.0.0.1") : QString::fromStdString(host));
}

// Every link is the base plus a fixed path, except verifyURL, which a configured value replaces.
QJsonObject edition(const DirectoryConfig& config, qint32 gameId, const QString& base) {
    const QJsonObject logo{{"url", base + "/logo_mini.png"}, {"name", "青云志"}};
    const QJsonObject mod{{"id", "1"},
                          {"name", "青云志"},
                          {"logo", base + "/logo.png"},
                          {"srvlist", base + "/srvlist"},
                          {"gameid", QString::number(gameId)},
                          {"winURL", ""},
                          {"noticeURL", base + "/notice"},
                          {"homeURL", base + "/"},
                          {"helpURL", base + "/help"},
                          {"verifyURL", config.verifyUrl.value_or(base + "/account")},
                          {"subMod", QJsonArray{QJsonObject{{"id", "1"}, {"logo_mini", logo}}}}};
    return {{"resURL", ""},
            {"resVer", "1.0.0"},
            {"refer", ""},
            {"cocospc", config.cocospc},
            {"cocospc_version_url", base + "/cocos/"},
            {"resUrl_pc", base + "/packages/client.zip"},
            {"modData", QJsonArray{mod}}};
}

QJsonObject serverList(const DirectoryConfig& config, const QJsonArray& servers) {
    return {{"resURL", ""},
            {"srvRoot", config.srvRoot},
            {"whitelist", QJsonArray::fromStringList(config.whitelist)},
            {"custom",
             QJsonObject{{"hideCopyright", 0},
                         {"copyright1_pc", "青云志 版权所有"},
                         {"copyright2_pc", "健康游戏忠告"},
                         {"agetipsImage", QJsonObject{{"visible", 1}, {"clickTips", "适龄提示"}}}}},
            {"serverGroup", config.groups},
            {"serverData", servers}};
}

// Wraps the text in a minimal page with the given status, for answers that send HTML where JSON is
// expected.
void html(httplib::Response& response, int status, const char* text) {
    response.status = status;
    response.set_content(std::string("<html><body><p>") + text + "</p></body></html>",
                         "text/html; charset=utf-8");
}

} // namespace

void addDirectoryService(Router& router, const DirectoryConfig& config, QJsonArray servers,
                         qint32 gameId) {
    router.get("/edition", [&config, gameId](const httplib::Request& request,
                                             httplib::Response& response) {
        const QString text =
            QString::fromUtf8(QJsonDocument(edition(config, gameId, baseOf(request)))
                                  .toJson(QJsonDocument::Indented));
        // The indented JSON is converted with toAnsi and labelled charset=GBK.
        response.set_content(toAnsi(text).toStdString(), "application/json; charset=GBK");
    });
    router.get("/edition/broken", [](const httplib::Request&, httplib::Response& response) {
        html(response, 500, "Internal Server Error");
    });
    router.get("/edition/portal", [](const httplib::Request&, httplib::Response& response) {
        html(response, 200, "Please sign in to use this network.");
    });
    // Serialized once, so later changes to the config or the servers do not reach /srvlist, unlike
    // /edition.
    const std::string list =
        QJsonDocument(serverList(config, servers)).toJson(QJsonDocument::Indented).toStdString();
    router.get("/srvlist", [list](const httplib::Request&, httplib::Response& response) {
        response.set_content(list, "application/json; charset=utf-8");
    });
}

} // namespace qor::dev
