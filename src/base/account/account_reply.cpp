/*
 * Turns a raw account-service reply into an AccountReply: the text is first brought to CR LF line
 * ends, then parsed as a single JSON value and sorted by its msg member.
 */
#include "account/account_reply.h"

#include "model/json_access.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qor {

QString normalisedReply(const QString& reply) {
    QString joined;
    qsizetype start = 0;
    while (start < reply.size()) {
        qsizetype end = start;
        while (end < reply.size() && reply[end] != u'\r' && reply[end] != u'\n')
            ++end;
        joined += QStringView(reply).sliced(start, end - start);
        joined += QStringLiteral("\r\n");
        // A CR directly followed by LF counts as one break, so "a\r\nb" gives "a\r\nb\r\n", while
        // "a\n\nb" keeps its empty line as "a\r\n\r\nb\r\n".
        if (end < reply.size() && reply[end] == u'\r' && end + 1 < reply.size() &&
            reply[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return joined;
}

AccountReply classifyReply(const QString& reply) {
    AccountReply read;
    const QString text = normalisedReply(reply);
    if (text.isEmpty())
        return read;
    // Any JSON value, not only an object or array: wrapped, it must give exactly one.
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error);
    // Text such as "1,2" parses once wrapped, but it gives two elements and so counts as NotJson.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        read.kind = AccountReply::Kind::NotJson;
        return read;
    }
    read.object = document.array().first().toObject();
    read.msg = json::text(read.object, u"msg");
    // Exists is tested first, so a msg holding both words counts as Exists.
    if (read.msg.contains(u"存在"))
        read.kind = AccountReply::Kind::Exists;
    else if (read.msg.contains(u"成功"))
        read.kind = AccountReply::Kind::Success;
    else
        read.kind = AccountReply::Kind::Other;
    return read;
}

} // namespace qor
