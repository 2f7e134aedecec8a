/*
 * Turns the "directory" section of the configuration into a DirectoryConfig, or into the built-in
 * demo directory when the section is absent or empty. fromJson checks each part through member and
 * port, which throw a ConfigError caught once at its end. Groups and servers are checked but
 * stored as written, so the served lists keep any extra keys. group and server build the demo's
 * entries for demo().
 */
#include "directory_config.h"

#include "directory/game_protocol.h"

namespace qor::dev {

namespace {

struct ConfigError {
    QString reason;
};

// An absent key is accepted and returned undefined, so callers get an empty text, 0 or an empty
// array from it; only a present value of another type throws.
QJsonValue member(const QJsonObject& object, const QString& key, QJsonValue::Type type,
                  const QString& where) {
    const QJsonValue value = object.value(key);
    if (!value.isUndefined() && value.type() != type)
        throw ConfigError{QStringLiteral("%1.%2 has the wrong type").arg(where, key)};
    return value;
}

qint32 port(const QJsonObject& server, const QString& key, const QString& where) {
    const QJsonValue value = server.value(key);
    // A missing or non-number value reads as -1 and fails. Values from 0 to 65535 pass, while
    // 70000 or 80.5 throw. fromJson uses only the check and discards the number.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number != qint32(number) || number < 0 || number > 65535)
        throw ConfigError{
            QStringLiteral("%1.%2 must be a port number (0: a free one)").arg(where, key)};
    return qint32(number);
}

QJsonObject group(const char* name, int tag) {
    return {{"name", QString::fromUtf8(name)}, {"tag", tag}};
}

// Every demo server is on loopback port 0. The URL suffixes follow srvid, so "101" gives pc101 and
// cocos101.
QJsonObject server(const char* name, int tag, const char* srvid, int mainsrvid, int state,
                   int cocospc) {
    return {{"srvname", QString::fromUtf8(name)},
            {"tag", tag},
            {"srvid", srvid},
            {"mainsrvid", mainsrvid},
            {"state", state},
            {"srvip", "127.0.0.1"},
            {"port", 0},
            {"srvcocospc", cocospc},
            {"pc_urlsuffix", QStringLiteral("pc%1").arg(srvid)},
            {"three_urlsuffix", QStringLiteral("cocos%1").arg(srvid)}};
}

} // namespace

const QStringList& DirectoryConfig::gameModes() {
    static const QStringList modes{QStringLiteral("ok"), QStringLiteral("drop"),
                                   QStringLiteral("silent"), QStringLiteral("none")};
    return modes;
}

Result<DirectoryConfig> DirectoryConfig::fromJson(const QJsonValue& value) {
    // Null, an array or a text is an error rather than the demo.
    if (value.isUndefined() || (value.isObject() && value.toObject().isEmpty()))
        return demo();
    if (!value.isObject())
        return fail(QStringLiteral("directory must be an object"));
    const QJsonObject section = value.toObject();
    DirectoryConfig config;
    const QString where = QStringLiteral("directory");
    try {
        config.srvRoot = member(section, "srvRoot", QJsonValue::String, where).toString();
        // A present cocospc must be a number; when it is absent, toInt gives 0.
        config.cocospc = member(section, "cocospc", QJsonValue::Double, where).toInt();
        // verifyUrl stays unset unless a text is given; even an empty text then replaces the
        // /account default.
        if (const QJsonValue verify = member(section, "verifyURL", QJsonValue::String, where);
            verify.isString())
            config.verifyUrl = verify.toString();
        for (const QJsonValue& entry :
             member(section, "whitelist", QJsonValue::Array, where).toArray()) {
            if (!entry.isString())
                throw ConfigError{QStringLiteral("directory.whitelist holds a non-text")};
            config.whitelist << entry.toString();
        }
        config.groups = member(section, "groups", QJsonValue::Array, where).toArray();
        for (qsizetype i = 0; i < config.groups.size(); ++i) {
            const QString at = QStringLiteral("directory.groups[%1]").arg(i);
            // toObject of a non-object gives an empty object, so reading g before the isObject
            // check throws nothing.
            const QJsonObject g = config.groups[i].toObject();
            if (!config.groups[i].isObject() || !g.value("name").isString() ||
                !g.value("tag").isDouble())
                throw ConfigError{at + QStringLiteral(" needs a text name and a number tag")};
        }
        config.servers = member(section, "servers", QJsonValue::Array, where).toArray();
        for (qsizetype i = 0; i < config.servers.size(); ++i) {
            const QString at = QStringLiteral("directory.servers[%1]").arg(i);
            if (!config.servers[i].isObject())
                throw ConfigError{at + QStringLiteral(" must be an object")};
            const QJsonObject s = config.servers[i].toObject();
            // port is required on every server; proxyport is checked only when present.
            port(s, "port", at);
            if (s.contains("proxyport"))
                port(s, "proxyport", at);
            // An absent game mode counts as "ok".
            const QString mode =
                member(s, "game", QJsonValue::String, at).toString(QStringLiteral("ok"));
            if (!gameModes().contains(mode))
                throw ConfigError{QStringLiteral("%1.game: unknown mode \"%2\" (known: %3)")
                                      .arg(at, mode, gameModes().join(u", "))};
        }
        const QJsonObject protocol =
            member(section, "game_protocol", QJsonValue::Object, where).toObject();
        // Each key must be named by LauncherExtension::keys() and hold a text, so a misspelled key
        // fails instead of being dropped.
        for (auto it = protocol.begin(); it != protocol.end(); ++it)
            if (!it.value().isString() || !LauncherExtension::keys().contains(it.key()))
                throw ConfigError{
                    QStringLiteral("directory.game_protocol.%1: not a text key of the "
                                   "extension block")
                        .arg(it.key())};
        config.protocol = LauncherExtension::fromJson(protocol);
        // The keys must also make a usable GameProtocol, and its reason is appended to the error.
        if (const Result<GameProtocol> usable = GameProtocol::fromExtension(config.protocol);
            !usable)
            throw ConfigError{QStringLiteral("directory.game_protocol: ") + usable.error()};
    } catch (const ConfigError& e) {
        return fail(e.reason);
    }
    return config;
}

// Three groups with tags 1 to 3 and six servers spread over them. Only the server with srvid 201
// gets a proxyport, also 0, so it too takes a free port.
DirectoryConfig DirectoryConfig::demo() {
    DirectoryConfig config;
    config.srvRoot = QStringLiteral("qor.test");
    config.whitelist = {QStringLiteral("203.0.113.7")};
    config.groups = {group("双线推荐", 1), group("电信专区", 2), group("-怀旧区", 3)};
    QJsonObject protectedServer = server("紫霞一区", 2, "201", 3, 3, 1);
    protectedServer.insert("proxyport", 0);
    config.servers = {
        server("青云一区", 1, "101", 1, 2, 1),
        server("青云二区", 1, "102", 2, 1, 2),
        protectedServer,
        server("碧水二区", 2, "202", 4, 4, 1),
        server("内测专区", 2, "203", 5, 5, 1),
        server("怀旧一区", 3, "301", 6, 2, 0),
    };
    return config;
}

} // namespace qor::dev
