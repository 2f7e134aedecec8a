// How the callers of the account service read its replies.
#pragma once

#include <QJsonObject>
#include <QString>

namespace qor {

// The reply split into lines (at CR LF, LF or CR) and joined again with CR LF after every line;
// empty only when the reply is.
QString normalisedReply(const QString& reply);

struct AccountReply {
    enum class Kind {
        Empty,   // no reply: the operation ends silently
        NotJson, // counts as a connection failure
        Exists,  // msg contains "存在": the call failed
        Success, // msg contains "成功"
        Other,   // any other msg (also a JSON value that is no object: msg empty)
    };
    Kind kind = Kind::Empty;
    QString msg;        // the reply's msg as text
    QJsonObject object; // the reply when it is a JSON object
};

AccountReply classifyReply(const QString& reply);

} // namespace qor
