/*
 * Serves the update list, its optional signature and the Cocos client's version file from the
 * "update" configuration section. parse fills an UpdateConfig, starting from its defaults and
 * rejecting any value of the wrong type, and fixes the list body once at start-up.
 * addUpdateService then registers up to three GET routes whose handlers share that one config
 * through a captured shared_ptr. The signature route exists only when a key is set and the
 * signature is not "none".
 */
#include "update_service.h"

#include "dev_config.h"
#include "router.h"

#include "update/update_list_signature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <memory>
#include <string_view>
#include <thread>

namespace qor::dev {

namespace {

// The defaults stand whenever a key is absent.
struct UpdateConfig {
    std::string path = "/update/list.json";
    QByteArray body;
    int status = 200;
    int delayMs = 0;
    QString signKey;
    QString signature = QStringLiteral("good");
    QString cocosVersion = QStringLiteral("1.0.0");
};

// Nothing to fetch but the version values: the demo needs no packages to start.
QJsonObject defaultList() {
    return QJsonObject{{"FirstVer", "1.0.0"}, {"FPathUrl", ""},     {"FPathUrlVer", "1.0.0"},
                       {"LoginURL", ""},      {"LoginVerFile", ""}, {"LoginVerMD5", ""},
                       {"LoginVerZip", 0},    {"DatURL", ""},       {"DatVerFile", ""},
                       {"DatVerMD5", ""},     {"DatVerZip", 0},     {"UpdateItem", QJsonArray()}};
}

Result<UpdateConfig> parse(const QJsonObject& raw) {
    // A missing section yields every default, since toObject of an undefined value is an empty
    // object.
    const QJsonValue value = raw.value(u"update");
    if (!value.isUndefined() && !value.isObject())
        return fail(QStringLiteral("update must be an object"));
    const QJsonObject o = value.toObject();
    UpdateConfig c;
    // An absent key keeps the default and passes; a non-text value sets the target to empty text
    // and fails.
    const auto text = [&o](const char* key, QString& into) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        if (v.isUndefined())
            return true;
        into = v.toString();
        return v.isString();
    };
    // toInt(-1) returns -1 for a non-number or a non-whole number such as 1.5, so those fail the
    // check, as do negative values.
    const auto number = [&o](const char* key, int& into) {
        const QJsonValue v = o.value(QLatin1StringView(key));
        if (v.isUndefined())
            return true;
        into = v.toInt(-1);
        return v.isDouble() && into >= 0;
    };
    // Starting from the default means an absent "path" keeps "/update/list.json".
    QString path = QString::fromStdString(c.path);
    QString listText;
    if (!text("path", path) || !path.startsWith(u'/'))
        return fail(QStringLiteral("update.path must be a text beginning with \"/\""));
    c.path = path.toStdString();
    if (!number("status", c.status) || !number("delay_ms", c.delayMs))
        return fail(QStringLiteral("update.status and update.delay_ms must be whole numbers"));
    if (!text("sign_key", c.signKey) || !text("signature", c.signature) ||
        !text("cocospcver", c.cocosVersion) || !text("text", listText))
        return fail(
            QStringLiteral("update.sign_key, signature, cocospcver and text must be texts"));
    // Checked even without sign_key, where the value has no effect.
    if (!QStringList{"good", "bad", "none"}.contains(c.signature))
        return fail(QStringLiteral("update.signature must be \"good\", \"bad\" or \"none\""));
    if (!c.signKey.isEmpty() && !updatePublicKey(c.signKey))
        return fail(QStringLiteral("update.sign_key must be the base64 text of 32 bytes"));
    const QJsonValue list = o.value(u"list");
    if (!list.isUndefined() && !list.isObject())
        return fail(QStringLiteral("update.list must be an object"));
    // "text" wins over "list" when both are present, and it is served as its UTF-8 bytes without
    // being checked as JSON.
    c.body = o.contains(u"text") ? listText.toUtf8()
                                 : QJsonDocument(list.isObject() ? list.toObject() : defaultList())
                                       .toJson(QJsonDocument::Indented);
    return c;
}

// The router takes regular expressions.
std::string literalPattern(const std::string& path) {
    // Escapes each regular-expression metacharacter: "/update/list.json" becomes
    // "/update/list\.json", so the dot matches only a dot.
    std::string pattern;
    for (const char c : path) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace

Status addUpdateService(Router& router, const DevConfig& config) {
    Result<UpdateConfig> parsed = parse(config.raw);
    if (!parsed)
        return fail(parsed.error());
    const auto c = std::make_shared<UpdateConfig>(std::move(*parsed));
    router.get(literalPattern(c->path), [c](const httplib::Request&, httplib::Response& response) {
        // The sleep blocks the server thread that handles this request.
        if (c->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(c->delayMs));
        response.status = c->status;
        response.set_content(c->body.toStdString(), "application/json; charset=utf-8");
    });
    // Without this route, a request for path + ".sig" reaches the 404 route.
    if (!c->signKey.isEmpty() && c->signature != u"none")
        router.get(literalPattern(c->path + ".sig"), [c](const httplib::Request&,
                                                         httplib::Response& response) {
            // "bad" signs the body plus a trailing space: a well-formed signature that does not
            // verify against the served body.
            const QByteArray signedBytes = c->signature == u"good" ? c->body : c->body + ' ';
            response.set_content(signUpdateList(signedBytes, c->signKey)->toStdString(),
                                 "text/plain");
        });
    // Any one path segment between "/cocos/" and "/md5.txt" matches; every match gets the same
    // cocospcver.
    router.get("/cocos/[^/]+/md5.txt", [c](const httplib::Request&, httplib::Response& response) {
        response.set_content(
            QJsonDocument(QJsonObject{{"cocospcver", c->cocosVersion}}).toJson().toStdString(),
            "application/json; charset=utf-8");
    });
    return {};
}

} // namespace qor::dev
