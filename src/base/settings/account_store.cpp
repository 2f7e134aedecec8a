/*
 * Converts the remembered-account store between its enciphered "pams" text and a JSON object, and
 * protects the passwords inside it. Reading runs decodeText and then parse, and repairText can cut
 * a damaged text back to its whole entries. Writing runs encode, which protects each plain
 * password before compacting and enciphering. protectPw and revealPw wrap the platform's secret
 * protection and mark protected values with the kProtectedPw prefix followed by base64.
 */
#include "settings/account_store.h"

#include "codec/ansi_text.h"
#include "codec/hex_des.h"
#include "model/json_access.h"
#include "platform.h"
#include "settings/settings_log.h"

#include <QJsonDocument>

namespace qor::store {

namespace {

// This is the most entries repairText keeps: its scan stops after the fifth entry end.
constexpr qsizetype kMaxEntries = 5;

} // namespace

QByteArray keyBytes(const QString& keyText) {
    return toAnsi(keyText);
}

Result<QString> decodeText(QStringView pams, QByteArrayView key) {
    const Result<QByteArray> bytes = DecodeHexText(pams, key);
    if (!bytes)
        return fail(bytes.error());
    return fromAnsi(*bytes);
}

Result<QString> encodeText(const QString& json, QByteArrayView key) {
    return EncodeHexText(toAnsi(json), key);
}

Result<QJsonObject> parse(const QString& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("the remembered accounts are no JSON (%1 at offset %2)")
                        .arg(error.errorString())
                        .arg(error.offset));
    if (!document.isObject())
        return fail(QStringLiteral("the remembered accounts are no JSON object"));
    // Only the list itself is checked, not the entries inside it.
    if (!document.object().value(kUsername).isArray())
        return fail(QStringLiteral("the remembered accounts have no \"Username\" list"));
    return document.object();
}

Result<QString> encode(QJsonObject store, QByteArrayView key) {
    QJsonArray entries = store.value(kUsername).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonObject entry = entries[i].toObject();
        const QJsonValue pw = entry.value(kPw);
        // Non-text, empty and already protected passwords are skipped, so encoding twice never
        // protects a password twice.
        if (!pw.isString() || pw.toString().isEmpty() || isProtectedPw(pw.toString()))
            continue;
        // If protectPw fails, this stores an empty Pw rather than the clear text.
        entry.insert(kPw, protectPw(pw.toString()));
        entries[i] = entry;
    }
    store.insert(kUsername, entries);
    // The compact JSON comes out as UTF-8 and is turned back into a QString; encodeText then
    // converts it to the ANSI code page.
    return encodeText(QString::fromUtf8(QJsonDocument(store).toJson(QJsonDocument::Compact)), key);
}

QString repairText(QStringView json) {
    // The ends of the entries: "}" at depth 2 (the root object, then the list), outside texts.
    QList<qsizetype> entryEnds;
    int depth = 0;
    bool inText = false;
    bool escaped = false;
    // Nesting is tracked only outside string literals. Example:
    // {"Username":[{"a":"}"},{"b":1},{"c": has two entry ends, and the result is
    // {"Username":[{"a":"}"},{"b":1}]}.
    for (qsizetype i = 0; i < json.size() && entryEnds.size() < kMaxEntries; ++i) {
        const QChar c = json[i];
        if (inText) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inText = false;
            continue;
        }
        if (c == u'"') {
            inText = true;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            // A depth of 3 before the decrement means this brace is inside the root object, the
            // list and the entry itself.
            if (c == u'}' && depth == 3)
                entryEnds.append(i);
            --depth;
        }
    }
    if (entryEnds.isEmpty())
        return QStringLiteral("{\"Username\":[]}");
    // Everything up to and including the brace of the last complete entry is kept, then the list
    // and the root are closed.
    return json.first(entryEnds.last() + 1).toString() + QStringLiteral("]}");
}

QString text(const QJsonObject& entry, QStringView key) {
    return json::text(entry, key);
}

bool isProtectedPw(QStringView stored) {
    return stored.startsWith(kProtectedPw);
}

QString protectPw(const QString& password) {
    if (password.isEmpty())
        return QString();
    // The password goes in as UTF-8 bytes, and revealPw reads the recovered bytes back as UTF-8.
    const platform::SecretResult sealed = platform::protectSecret(password.toStdString());
    if (!sealed.ok) {
        qCWarning(lcSettings).noquote()
            << "a remembered password is not kept: it cannot be protected:"
            << QString::fromStdString(sealed.error);
        return QString();
    }
    return kProtectedPw.toString() +
           QString::fromLatin1(QByteArray::fromStdString(sealed.bytes).toBase64());
}

QString revealPw(const QString& stored) {
    if (!isProtectedPw(stored))
        return stored; // an earlier launcher's plain password
    // The prefix is dropped and the rest is decoded from base64, whose characters all fit Latin-1.
    const QByteArray sealed =
        QByteArray::fromBase64(QStringView(stored).sliced(kProtectedPw.size()).toLatin1());
    const platform::SecretResult secret = platform::unprotectSecret(sealed.toStdString());
    if (!secret.ok) {
        qCInfo(lcSettings).noquote()
            << "a remembered password cannot be read here:" << QString::fromStdString(secret.error);
        return QString();
    }
    return QString::fromStdString(secret.bytes);
}

} // namespace qor::store
