// The HTTP access point against a small server of the test's own, in the same thread: the wait
// runs its events.
#include "codec/ansi_text.h"
#include "net/http_access.h"

#include "net/http_cancel.h"
#include "qstring_printer.h"

#include <httplib.h>

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

using namespace qor;

namespace {

// Builds a raw HTTP/1.1 answer whose reason phrase is always "X" and whose Content-Length is
// counted from the body. Each extra header line must end in "\r\n" itself, because a bare "\r\n"
// follows them to end the head. For example, answer(404, "nope") gives "HTTP/1.1 404 X",
// "Content-Length: 4", a blank line, then "nope".
QByteArray answer(int status, const QByteArray& body, const QByteArray& headers = QByteArray()) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" +
           body;
}

// Answers each request with what the handler gives for its path; nothing keeps it silent.
class RawServer {
public:
    using Handler = std::function<std::optional<QByteArray>(
        const QByteArray& path, const QByteArray& head, const QByteArray& body)>;

    // Listens on the loopback address at a port the system picks, which url() reads back. Every
    // accepted socket has its readyRead routed to serve(), so all parsing happens in the thread
    // whose event loop HttpAccess::send runs.
    explicit RawServer(Handler handler) : handler_(std::move(handler)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // drains them all.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { serve(*socket); });
        });
    }

    // The path is appended straight after the port, so it must begin with "/".
    QUrl url(const char* path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(server_.serverPort())
                        .arg(QLatin1StringView(path)));
    }

private:
    // Bytes are kept per socket in buffers_ because a request may arrive over several readyRead
    // signals. The loop then answers every complete request in the buffer, not only the first. A
    // request is complete once its blank line has come and Content-Length more bytes follow it.
    // For "GET /ok HTTP/1.1\r\nHost: h\r\n\r\n" the length stays 0, and the 4 bytes of the blank
    // line are removed along with the head.
    void serve(QTcpSocket& socket) {
        QByteArray& buffer = buffers_[&socket];
        buffer += socket.readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            // Splitting on '\n' leaves a '\r' at the end of each line, which trimmed() strips from
            // the number. The 15 skipped characters are exactly "content-length:". A head without
            // that line keeps length 0.
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The partial request stays buffered and is parsed again when more bytes arrive.
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            // The path is the second space-separated word of the request line, which is the
            // request target.
            const QByteArray path = head.split(' ').value(1);
            // A handler that gives no reply still consumes the request, so the client waits for an
            // answer that never comes.
            if (const std::optional<QByteArray> reply = handler_(path, head, body))
                socket.write(*reply);
        }
    }

    QTcpServer server_;
    Handler handler_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// The fixed documents the tests ask for, chosen by exact path. /echo prefixes "token:" only when
// the head holds the exact text "X-Token: t-1". /gbk and /quoted send GBK bytes under a declared
// charset. /unknown sends UTF-8 under a charset name no codec has. /stall promises 100 bytes but
// sends 5. /silent sends nothing, and any other path gets an empty 404.
std::optional<QByteArray> documents(const QByteArray& path, const QByteArray& head,
                                    const QByteArray& body) {
    if (path == "/ok")
        return answer(200, "hello", "X-Kind: greeting\r\n");
    if (path == "/missing")
        return answer(404, "nope");
    if (path == "/error")
        return answer(500, "{\"code\":500}");
    if (path == "/moved")
        return answer(302, "moved", "Location: /ok\r\n");
    if (path == "/echo")
        return answer(200, head.contains("X-Token: t-1") ? "token:" + body : body);
    if (path == "/gbk")
        return answer(200, toGbk(QStringLiteral("登录成功")),
                      "Content-Type: application/json; charset=GBK\r\n");
    if (path == "/quoted")
        return answer(200, toGbk(QStringLiteral("存在")),
                      "Content-Type: text/plain; charset=\"gbk\"\r\n");
    if (path == "/unknown")
        return answer(200, QStringLiteral("成功").toUtf8(),
                      "Content-Type: text/plain; charset=no-such-set\r\n");
    if (path == "/utf8")
        return answer(200, QStringLiteral("成功").toUtf8(), "Content-Type: application/json\r\n");
    if (path == "/stall") // the head and a first piece, then nothing
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart-");
    if (path == "/silent")
        return std::nullopt;
    return answer(404, "");
}

// A GET for the URL with the time-outs every test uses unless it sets its own.
HttpRequest get(const QUrl& url) {
    HttpRequest request;
    request.url = url;
    request.timeouts = {3000, 3000};
    return request;
}

} // namespace

// An answer with a 404 or 500 status is still a successful Result. Only isSuccess() tells it apart
// from 200.
TEST(HttpAccess, AnswersOfAnyStatusAreResponsesAndFailedTransfersAreNot) {
    RawServer server(documents);
    HttpAccess http;
    const struct {
        const char* path;
        int status;
        QByteArray body;
    } cases[] = {
        {"/ok", 200, "hello"}, {"/missing", 404, "nope"}, {"/error", 500, "{\"code\":500}"}};
    for (const auto& c : cases) {
        const Result<HttpResponse> response = http.send(get(server.url(c.path)));
        ASSERT_TRUE(response) << c.path << ": " << response.error().toStdString();
        EXPECT_EQ(response->status, c.status) << c.path;
        EXPECT_EQ(response->body, c.body) << c.path;
        EXPECT_EQ(response->isSuccess(), c.status == 200);
    }
    // Header lookup ignores case: "x-kind" finds the "X-Kind" header the server sent.
    EXPECT_EQ(http.send(get(server.url("/ok")))->header("x-kind"), "greeting");

    // A port is bound and then released, so a connection to it is refused and send gives an error
    // rather than a response.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();
    EXPECT_FALSE(http.send(get(nobody)));
    // Other schemes, a URL with no host and an empty URL all fail with the same text.
    for (const char* address : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http:///x", ""})
        EXPECT_TRUE(http.send(get(QUrl(QLatin1StringView(address))))
                        .error()
                        .contains("not an http or https address"))
            << address;
}

// /echo answers "token:" plus the body only when the head carries the token header, so the single
// expected body shows both the header and the body were sent.
TEST(HttpAccess, PostSendsTheBodyAndTheHeaders) {
    RawServer server(documents);
    HttpAccess http;
    HttpRequest request = get(server.url("/echo"));
    request.method = HttpMethod::Post;
    request.body = "{\"a\":1}";
    request.header("X-Token", "t-1").header("Content-Type", "application/json");
    const Result<HttpResponse> response = http.send(request);
    ASSERT_TRUE(response) << response.error().toStdString();
    EXPECT_EQ(response->body, "token:{\"a\":1}");
}

// The cases cover a declared GBK charset, a quoted lower-case name, an unknown name that falls
// back to UTF-8, and no declaration at all.
TEST(HttpAccess, TheBodyIsReadInTheCharacterSetItDeclares) {
    RawServer server(documents);
    HttpAccess http;
    const std::pair<const char*, QString> cases[] = {
        {"/gbk", QStringLiteral("登录成功")},
        {"/quoted", QStringLiteral("存在")},
        {"/unknown", QStringLiteral("成功")}, // a set nobody knows: UTF-8
        {"/utf8", QStringLiteral("成功")},    // none declared: UTF-8
    };
    for (const auto& [path, text] : cases) {
        const Result<HttpResponse> response = http.send(get(server.url(path)));
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->text(), text) << path;
    }
}

// Without maxRedirects the 302 itself is the answer. With it set, the relative Location "/ok" is
// followed on the same server.
TEST(HttpAccess, RedirectsAreAnswersUnlessTheRequestFollowsThem) {
    RawServer server(documents);
    HttpAccess http;
    HttpRequest request = get(server.url("/moved"));
    const Result<HttpResponse> own = http.send(request);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, 302);
    EXPECT_EQ(own->header("Location"), "/ok");
    request.maxRedirects = 3;
    const Result<HttpResponse> followed = http.send(request);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "hello");
}

// /stall sends its head and 5 of 100 bytes, and /silent sends nothing. Both outlast the 300 value,
// so by default send fails with a time-out. With EndsQuietly it instead returns what arrived,
// marked endedEarly. For /stall that is status 200 and "part-". For /silent it is status 0 and an
// empty body, since no head ever came.
TEST(HttpAccess, ATimeOutFailsOrEndsQuietlyWithWhatArrived) {
    RawServer server(documents);
    HttpAccess http;
    for (const char* path : {"/stall", "/silent"}) {
        SCOPED_TRACE(path);
        HttpRequest request = get(server.url(path));
        request.timeouts = {2000, 300};
        const Result<HttpResponse> failed = http.send(request);
        EXPECT_FALSE(failed);
        EXPECT_TRUE(failed.error().contains("time-out")) << failed.error().toStdString();

        request.timeoutEnd = HttpTimeoutEnd::EndsQuietly;
        const Result<HttpResponse> quiet = http.send(request);
        ASSERT_TRUE(quiet) << quiet.error().toStdString();
        EXPECT_TRUE(quiet->endedEarly);
        // Comparing against std::string compares the text, not the pointer that `path` holds.
        EXPECT_EQ(quiet->body, QByteArray(path == std::string("/stall") ? "part-" : ""));
        EXPECT_EQ(quiet->status, path == std::string("/stall") ? 200 : 0);
    }
}

namespace {

// Sends a head announcing a huge body, then `piece` every `intervalMs`, for as long as the
// client listens: a trickling host, or with a big piece and no pause an endless body.
class StreamingServer {
public:
    // The first readyRead of each connection discards the request and writes a head promising
    // 100000000000 bytes, which are never all sent. It then registers the socket and starts the
    // shared timer.
    StreamingServer(QByteArray piece, int intervalMs) : piece_(std::move(piece)) {
        server_.listen(QHostAddress::LocalHost);
        timer_.setInterval(intervalMs);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // With the socket as context object, this connection goes away when the socket is
                // destroyed.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\n");
                    sockets_.append(socket);
                    timer_.start();
                });
            }
        });
        // Each tick writes one piece to every connected socket that has less than 4 << 20
        // (4194304) bytes unsent. A client that stops reading therefore does not make the server's
        // memory grow without end. An interval of 0 fires on every pass of the event loop.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QTcpSocket* socket : sockets_)
                if (socket->state() == QAbstractSocket::ConnectedState &&
                    socket->bytesToWrite() < (4 << 20))
                    socket->write(piece_);
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()));
    }

private:
    QByteArray piece_;
    QTcpServer server_;
    QTimer timer_;
    QList<QTcpSocket*> sockets_;
};

} // namespace

// A document has a time for the whole and a size: a host that trickles or never ends fails,
// instead of holding the launcher or its memory; a sink is held to neither.
TEST(HttpAccess, ADocumentThatTricklesOrNeverEndsFails) {
    HttpAccess http;
    {
        // One byte every 50 ms keeps each wait short of 300, but the whole answer outlasts the
        // third value, 700. The error therefore names the whole answer rather than a time-out.
        StreamingServer trickle("x", 50);
        HttpRequest request = get(trickle.url());
        request.timeouts = {2000, 300, 700};
        const Result<HttpResponse> response = http.send(request);
        ASSERT_FALSE(response);
        EXPECT_TRUE(response.error().contains("whole answer")) << response.error().toStdString();
    }
    {
        // Pieces of 256 << 10 (262144) bytes are sent with no pause against a maxBody of 2 << 20
        // (2097152). The body passes the limit after about eight pieces, and the fail comes from
        // the size, not from a clock.
        StreamingServer endless(QByteArray(256 << 10, 'y'), 0);
        HttpRequest request = get(endless.url());
        request.maxBody = 2 << 20;
        const Result<HttpResponse> response = http.send(request);
        ASSERT_FALSE(response);
        EXPECT_TRUE(response.error().contains("larger than")) << response.error().toStdString();
    }
}

namespace {

// Keeps what it is given, and refuses a status other than the one it wants.
class RecordingSink final : public IHttpBodySink {
public:
    // The status this sink accepts. begun counts calls to begin(), and received joins every piece
    // given to write().
    int wanted = 200;
    int begun = 0;
    QByteArray received;

    // Called with the head before any body bytes. A failed Status here becomes the error of send
    // itself, word for word, and stops the body from reaching write().
    Status begin(const HttpHead& head) override {
        ++begun;
        if (head.status != wanted)
            return fail(QStringLiteral("wanted %1, got %2").arg(wanted).arg(head.status));
        return {};
    }
    Status write(QByteArrayView piece) override {
        received += piece;
        return {};
    }
};

} // namespace

// With a sink the body goes to the sink and the response's own body stays empty. The progress
// callback's first argument ends at the 5 bytes of "hello".
TEST(HttpAccess, ASinkTakesTheBodyAndMayRefuseTheAnswer) {
    RawServer server(documents);
    HttpAccess http;
    RecordingSink sink;
    qint64 lastReceived = -1;
    HttpRequest request = get(server.url("/ok"));
    request.sink = &sink;
    request.progress = [&](qint64 received, qint64) { lastReceived = received; };
    const Result<HttpResponse> response = http.send(request);
    ASSERT_TRUE(response) << response.error().toStdString();
    EXPECT_EQ(sink.begun, 1);
    EXPECT_EQ(sink.received, "hello");
    EXPECT_TRUE(response->body.isEmpty());
    EXPECT_EQ(lastReceived, 5);

    RecordingSink resumed;
    resumed.wanted = 206; // a resumed download takes only a partial answer
    request.sink = &resumed;
    const Result<HttpResponse> refused = http.send(request);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "wanted 206, got 200");
    EXPECT_TRUE(resumed.received.isEmpty());
}

// send is called from a thread other than the one that created `http`. The test checks only that
// the error names the thread rule.
TEST(HttpAccess, OnlyTheThreadThatMadeItSendsThroughIt) {
    HttpAccess http;
    QString error;
    std::thread other([&] { error = http.send(get(QUrl("http://127.0.0.1:1/"))).error(); });
    other.join();
    EXPECT_TRUE(error.contains("only the thread that made it")) << error.toStdString();
}

// `requests` counts every request that reaches the server, so the last check shows that a
// cancelled handle sends nothing more.
TEST(HttpAccess, ACancelFromAnotherThreadEndsTheTransferAtOnce) {
    int requests = 0;
    RawServer server([&](const QByteArray& path, const QByteArray& head, const QByteArray& body) {
        ++requests;
        return documents(path, head, body);
    });
    HttpAccess http;
    HttpCancel cancel;
    std::thread canceller;
    // Cancels from another thread once the first piece is in.
    class CancellingSink final : public IHttpBodySink {
    public:
        explicit CancellingSink(std::function<void()> onPiece) : onPiece_(std::move(onPiece)) {}
        QByteArray received;
        Status begin(const HttpHead&) override { return {}; }
        Status write(QByteArrayView piece) override {
            received += piece;
            onPiece_();
            return {};
        }

    private:
        std::function<void()> onPiece_;
    } sink([&] {
        // The first write starts one thread that cancels. Later writes find it joinable and start
        // no other.
        if (!canceller.joinable())
            canceller = std::thread([&] { cancel.cancel(); });
    });
    HttpRequest request = get(server.url("/stall"));
    request.timeouts = {60000, 60000}; // only the cancel can end it soon
    request.sink = &sink;
    request.cancel = &cancel;
    const Result<HttpResponse> stopped = http.send(request);
    // A std::thread still joinable at destruction calls std::terminate, so it is joined once send
    // returns.
    if (canceller.joinable())
        canceller.join();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "the transfer was stopped");
    EXPECT_EQ(sink.received, "part-");

    // A cancelled handle starts nothing.
    EXPECT_EQ(http.send(request).error(), "the transfer was stopped");
    EXPECT_EQ(requests, 1);
}

// The httplib server announces 2 * kHalf bytes (4 MiB). The provider returns false once the offset
// reaches kHalf (2 << 20), which ends the transfer after about half the body in 64 KiB chunks. The
// && stops any write past the half. Thirty tries alternate between a sink and a plain body, and
// none may be accepted.
TEST(HttpAccess, ABodyShorterThanItsLengthIsNoAnswer) {
    // Half the body, then the connection closes; from another thread, so that the end of the
    // connection may meet bytes the access point has not read yet: then Qt takes the answer
    // for whole.
    constexpr size_t kHalf = 2 << 20;
    httplib::Server server;
    server.Get("/short", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(2 * kHalf, "application/octet-stream",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          const std::string chunk(64 * 1024, 'x');
                                          return offset < kHalf &&
                                                 sink.write(chunk.data(), chunk.size());
                                      });
    });
    // bind_to_any_port picks a free port. listen_after_bind blocks, so it runs on its own thread
    // until stop() ends it for the join.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    HttpAccess http;
    int accepted = 0;
    for (int i = 0; i < 30; ++i) {
        RecordingSink sink;
        HttpRequest request = get(QUrl(QStringLiteral("http://127.0.0.1:%1/short").arg(port)));
        request.sink = i % 2 ? &sink : nullptr;
        accepted += http.send(request).ok();
    }
    server.stop();
    serving.join();
    EXPECT_EQ(accepted, 0);
}
