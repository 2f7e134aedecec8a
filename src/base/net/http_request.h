// One HTTP request as a value: everything a client decides about a transfer, so that every
// client of the system goes through the same access point (http_access.h).
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>
#include <utility>

namespace qor {

class HttpCancel;
class HttpHead;

enum class HttpMethod { Get, Post, Head };

// How the calling thread waits for the answer.
enum class HttpWait {
    NoInput,   // the window keeps painting but takes no mouse or key input
    AllEvents, // every event runs meanwhile: the window stays usable
};

// Milliseconds.
struct HttpTimeouts {
    int untilSent = 30000; // from the start until the request is out: lookup, connect, send
    int idle = 30000;      // the answer may stay silent this long between two pieces
    // A document (an answer kept in memory) must be whole within this, however it trickles;
    // it always fails the request. 0: no limit. Answers into a sink have none.
    int whole = 30000;
};

// What a document (an answer kept in memory) may hold at most: generous for a list of
// 10,000 servers, and an endless body fails instead of growing memory.
inline constexpr qint64 kDocumentLimit = 16 << 20;

// What a time-out means for the transfer.
enum class HttpTimeoutEnd {
    Fails,       // no answer
    EndsQuietly, // the answer is whatever arrived until then, without an error
};

// Takes a body piece by piece instead of the response keeping it (downloads into files).
class IHttpBodySink {
public:
    virtual ~IHttpBodySink() = default;
    // The answer's status and headers, before the first piece; a failure ends the transfer
    // (for example a 200 where a resumed download needs its 206).
    virtual Status begin(const HttpHead& head) = 0;
    // The next piece of the body; a failure ends the transfer with that reason.
    virtual Status write(QByteArrayView piece) = 0;
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    QUrl url; // http or https only
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // for POST
    HttpTimeouts timeouts;
    HttpTimeoutEnd timeoutEnd = HttpTimeoutEnd::Fails;
    int maxRedirects = 0;            // 0: a redirect is an answer of its own
    qint64 maxBody = kDocumentLimit; // for a body kept in memory; 0: no limit
    HttpWait wait = HttpWait::NoInput;
    // When set, the body goes there and the response keeps none; the access point then holds
    // at most a few MiB of it in memory, however long the body is.
    IHttpBodySink* sink = nullptr;
    HttpCancel* cancel = nullptr; // when set, another thread may end the transfer through it
    bool http2 = true;            // false: HTTP/1.1 only (a connection of its own per request)
    qint64 readBuffer = 0;        // with a sink: bytes read ahead of it at most; 0: a few MiB
    // Bytes of the body received so far and the announced total (-1 when unknown).
    std::function<void(qint64 received, qint64 total)> progress;

    HttpRequest& header(QByteArray name, QByteArray value) {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
};

} // namespace qor
