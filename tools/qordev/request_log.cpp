/*
 * Writes one compact JSON line per HTTP request or per event to an append-mode file, replacing the
 * values of credential headers and of secret-named query parameters and body members with
 * "<hidden>". entry builds a request's line from its method, path, target query, headers and body
 * size, and for a JSON body adds the redacted body. record and recordEvent build the line before
 * taking the mutex, so only the write and flush are serialized and lines from concurrent handlers
 * never interleave. With an empty path, open succeeds without opening anything and both writers
 * return at once.
 */
#include "request_log.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrlQuery>

namespace qor::dev {

namespace {

// The one replacement text for every hidden value, whether header, query parameter or body member.
const QString kHidden = QStringLiteral("<hidden>");

// Matched after lowering, so "Password" and "TOKEN" are hidden; only whole names match, so
// "access_token" is kept.
bool isSecretMember(const QString& name) {
    static const QSet<QString> names{QStringLiteral("password"), QStringLiteral("code"),
                                     QStringLiteral("token")};
    return names.contains(name.toLower());
}

// Header names are compared lower-cased, so "Authorization" and "authorization" both match.
bool isSecretHeader(const std::string& name) {
    const QString lower = QString::fromStdString(name).toLower();
    return lower == u"x-token" || lower == u"authorization" || lower == u"cookie";
}

// The type names recorded in body_types; the default branch covers JSON null.
QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("boolean");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    default:
        return QStringLiteral("null");
    }
}

// Recurses to any depth. A secret-named member is replaced whole, whatever its type:
// {"a":{"token":{"x":1}}} becomes {"a":{"token":"<hidden>"}}. Array elements have no name, so they
// are redacted inside but never hidden themselves. Scalars come back unchanged.
QJsonValue redacted(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = isSecretMember(it.key()) ? QJsonValue(kHidden) : redacted(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(redacted(element));
        return array;
    }
    return value;
}

} // namespace

RequestLog::RequestLog(const QString& path) : path_(path), file_(path) {}

Status RequestLog::open() {
    // Append keeps the lines of earlier runs.
    if (path_.isEmpty() || file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return {};
    return fail(QStringLiteral("cannot write %1: %2").arg(path_, file_.errorString()));
}

QJsonObject RequestLog::entry(const httplib::Request& request) {
    QJsonObject headers;
    for (const auto& [name, value] : request.headers)
        headers.insert(QString::fromStdString(name),
                       isSecretHeader(name) ? kHidden : QString::fromStdString(value));
    // From the request target only: form bodies are parsed into the same parameters.
    QJsonObject query;
    // The target keeps the query string; a target without "?" leaves the query object empty.
    const QString target = QString::fromStdString(request.target);
    if (const qsizetype mark = target.indexOf(u'?'); mark >= 0)
        for (const auto& [name, value] :
             QUrlQuery(target.sliced(mark + 1)).queryItems(QUrl::FullyDecoded))
            query.insert(name, isSecretMember(name) ? kHidden : value);

    QJsonObject entry{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("method"), QString::fromStdString(request.method)},
        {QStringLiteral("path"), QString::fromStdString(request.path)},
        {QStringLiteral("query"), query},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body_size"), static_cast<qint64>(request.body.size())},
    };
    // A value-initialized error already reads NoError, so isJson must also test that the body is
    // not empty.
    QJsonParseError error{};
    const QJsonDocument body =
        request.body.empty()
            ? QJsonDocument()
            : QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    const bool isJson = !request.body.empty() && error.error == QJsonParseError::NoError;
    entry.insert(QStringLiteral("body_json"), isJson);
    // Only an object body gets body_types. An array body is redacted without types; any other body
    // leaves only body_size and body_json.
    if (isJson && body.isObject()) {
        QJsonObject types;
        const QJsonObject object = body.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            types.insert(it.key(), typeName(it.value()));
        entry.insert(QStringLiteral("body_types"), types);
        entry.insert(QStringLiteral("body"), redacted(object));
    } else if (isJson && body.isArray()) {
        entry.insert(QStringLiteral("body"), redacted(body.array()));
    }
    return entry;
}

void RequestLog::record(const httplib::Request& request) {
    if (path_.isEmpty())
        return;
    // The line is built outside the lock.
    const QByteArray line = QJsonDocument(entry(request)).toJson(QJsonDocument::Compact) + '\n';
    const std::lock_guard lock(mutex_);
    file_.write(line);
    file_.flush();
}

void RequestLog::recordEvent(QJsonObject event) {
    if (path_.isEmpty())
        return;
    // Overwrites any "time" member the caller put in the event.
    event.insert(QStringLiteral("time"),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    const std::lock_guard lock(mutex_);
    file_.write(line);
    file_.flush();
}

} // namespace qor::dev
