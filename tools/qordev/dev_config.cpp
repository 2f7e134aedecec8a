/*
 * Reads the qordev configuration file into a DevConfig. load opens and parses the file and hands
 * the object to fromJson. fromJson starts from the struct's defaults and overwrites each key
 * present through the helpers text, integer and section. The helpers throw a ConfigError on a
 * wrong type or an unknown scenario; fromJson catches it once and returns it as a failure, and
 * load prefixes the file's path. The whole object is also kept in raw for services that read
 * sections of their own.
 */
#include "dev_config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace qor::dev {

namespace {

// Thrown by the helpers and caught only in fromJson, so any check can end the whole read.
struct ConfigError {
    QString reason;
};

// An absent key yields the fallback, so the struct's default stays; a present non-text, even null,
// throws.
QString text(const QJsonObject& object, const char* key, const QString& fallback) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined())
        return fallback;
    if (!value.isString())
        throw ConfigError{QStringLiteral("%1 must be a text").arg(QLatin1StringView(key))};
    return value.toString();
}

qint32 integer(const QJsonObject& object, const char* key, qint32 fallback) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined())
        return fallback;
    // A non-number reads as 0.5, which never equals its truncation. A number must survive the cast
    // to qint32 unchanged, so 7.5 (cast to 7) throws.
    const double number = value.toDouble(0.5);
    if (!value.isDouble() || number != static_cast<qint32>(number))
        throw ConfigError{
            QStringLiteral("%1 must be a 32-bit integer").arg(QLatin1StringView(key))};
    return static_cast<qint32>(number);
}

// An absent section becomes an empty object, whose lookups all fall back to the defaults.
QJsonObject section(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isUndefined() && !value.isObject())
        throw ConfigError{QStringLiteral("%1 must be an object").arg(QLatin1StringView(key))};
    return value.toObject();
}

void checkScenario(const QString& scenario, const QStringList& known, const QString& where) {
    if (!known.contains(scenario))
        throw ConfigError{QStringLiteral("%1: unknown scenario \"%2\" (known: %3)")
                              .arg(where, scenario, known.join(u", "))};
}

} // namespace

// Built once on first use and returned by reference.
const QStringList& AccountConfig::scenarioNames() {
    static const QStringList names{
        QStringLiteral("adult"),     QStringLiteral("ext"),          QStringLiteral("unverified"),
        QStringLiteral("minor"),     QStringLiteral("exists"),       QStringLiteral("not_json"),
        QStringLiteral("empty"),     QStringLiteral("server_error"), QStringLiteral("redirect"),
        QStringLiteral("gbk"),       QStringLiteral("refused"),      QStringLiteral("no_data"),
        QStringLiteral("other_age"),
    };
    return names;
}

const QStringList& IpConfig::scenarioNames() {
    static const QStringList names{QStringLiteral("ok"), QStringLiteral("no_h2"),
                                   QStringLiteral("fail"), QStringLiteral("redirect")};
    return names;
}

// The first bad value ends the read, and no partly filled DevConfig is returned.
Result<DevConfig> DevConfig::fromJson(const QJsonObject& object) {
    DevConfig config;
    try {
        config.raw = object;
        config.appKey = text(object, "app_key", config.appKey);
        config.appid = integer(object, "appid", config.appid);
        config.gameId = integer(object, "game_id", config.gameId);

        const QJsonObject account = section(object, "account");
        AccountConfig& a = config.account;
        a.scenario = text(account, "scenario", a.scenario);
        checkScenario(a.scenario, AccountConfig::scenarioNames(), QStringLiteral("account"));
        const QJsonObject perCall = section(account, "scenarios");
        for (auto it = perCall.begin(); it != perCall.end(); ++it) {
            // Each per-call value must be a text and a known scenario; the scenario error names
            // the call, as in account.scenarios.sendsms.
            const QString scenario = text(perCall, it.key().toUtf8().constData(), QString());
            checkScenario(scenario, AccountConfig::scenarioNames(),
                          QStringLiteral("account.scenarios.%1").arg(it.key()));
            a.scenarios.insert(it.key(), scenario);
        }
        a.uid = text(account, "uid", a.uid);
        a.token = text(account, "token", a.token);
        a.username = text(account, "username", a.username);
        // Kept as the raw value. Undefined and null are both accepted, and toArray gives an empty
        // array for them, so the loop below checks nothing.
        a.subAccounts = account.value(u"sub_accounts");
        if (!a.subAccounts.isUndefined() && !a.subAccounts.isNull() && !a.subAccounts.isArray())
            throw ConfigError{QStringLiteral("account.sub_accounts must be an array or null")};
        for (const QJsonValue& entry : a.subAccounts.toArray())
            if (!entry.isObject())
                throw ConfigError{
                    QStringLiteral("account.sub_accounts must hold objects (small_id, nickname)")};

        const QJsonObject ip = section(object, "ip");
        config.ip.scenario = text(ip, "scenario", config.ip.scenario);
        checkScenario(config.ip.scenario, IpConfig::scenarioNames(), QStringLiteral("ip"));
        config.ip.address = text(ip, "address", config.ip.address);
        config.ip.failFirst = integer(ip, "fail_first", config.ip.failFirst);
    } catch (const ConfigError& e) {
        return fail(e.reason);
    }
    return config;
}

Result<DevConfig> DevConfig::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // A syntax error and a document that parses to an array are both reported as not a JSON
    // object; only the first carries the parser's reason.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(
            QStringLiteral("%1: not a JSON object (%2)").arg(path, parseError.errorString()));
    if (!document.isObject())
        return fail(QStringLiteral("%1: not a JSON object").arg(path));
    Result<DevConfig> config = fromJson(document.object());
    if (!config)
        return fail(QStringLiteral("%1: %2").arg(path, config.error()));
    return config;
}

} // namespace qor::dev
