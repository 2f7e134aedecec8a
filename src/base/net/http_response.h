// The answer to one HTTP request: status, headers and body, whatever the status says.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace qor {

class HttpHead {
public:
    int status = 0; // 0 when the transfer ended quietly before any header arrived
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The first header of that name (compared without regard to case); empty when none.
    QByteArray header(QByteArrayView name) const;
    // The character set the Content-Type header declares; empty when it declares none.
    QByteArray charset() const;
};

class HttpResponse : public HttpHead {
public:
    QByteArray body;         // empty when the request handed the body to a sink
    bool endedEarly = false; // a time-out ended it quietly: the body is what arrived until then

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The body decoded by the declared character set; UTF-8 when the answer declares none or
    // one that is not known here.
    QString text() const;
};

} // namespace qor
