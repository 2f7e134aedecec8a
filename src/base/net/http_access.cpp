#include "net/http_access.h"

#include "net/http_cancel.h"
#include "net/web_address.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

namespace qor {

namespace {

// What a reply with a sink keeps before the sink took it: enough for full speed, while a
// body of any length costs the same memory.
constexpr qint64 kSinkReadBuffer = 4 << 20;

// Errors that stand for the HTTP status of a whole answer rather than a failed transfer.
bool isStatusError(QNetworkReply::NetworkError error, int status) {
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
        return status == 400;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return status == 407;
    case QNetworkReply::ContentReSendError:
        return false;
    default:
        return (error >= QNetworkReply::ContentAccessDenied &&
                error <= QNetworkReply::UnknownContentError) ||
               (error >= QNetworkReply::InternalServerError &&
                error <= QNetworkReply::UnknownServerError);
    }
}

QNetworkRequest networkRequest(const HttpRequest& request) {
    QNetworkRequest r(request.url);
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    if (!request.http2)
        r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (request.maxRedirects > 0) {
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
        r.setMaximumRedirectsAllowed(request.maxRedirects);
    } else {
        r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
    }
    return r;
}

void readHead(const QNetworkReply& reply, HttpHead& head) {
    head.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    head.headers = reply.rawHeaderPairs();
}

// One transfer: collects the body (or hands it to the sink) and keeps the phase timer.
class Transfer {
public:
    Transfer(const HttpRequest& request, QNetworkReply& reply) : request_(request), reply_(reply) {}

    Result<HttpResponse> run() {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &reply_, [&] {
            timedOut_ = true;
            reply_.abort();
        });
        const auto awaitData = [&] { timer.start(request_.timeouts.idle); };
        QObject::connect(&reply_, &QNetworkReply::requestSent, &timer, awaitData);
        QObject::connect(&reply_, &QNetworkReply::readyRead, &timer, [&] {
            awaitData();
            take();
        });
        QObject::connect(&reply_, &QNetworkReply::downloadProgress, &timer,
                         [&](qint64 received, qint64 total) {
                             awaitData();
                             if (request_.progress)
                                 request_.progress(received, total);
                         });
        QObject::connect(&reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A trickle keeps the idle timer going: a document also has a time for the whole.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &reply_, [&] {
            overran_ = true;
            reply_.abort();
        });
        if (!request_.sink && request_.timeouts.whole > 0)
            deadline.start(request_.timeouts.whole);
        timer.start(request_.timeouts.untilSent);
        if (!reply_.isFinished())
            loop.exec(request_.wait == HttpWait::NoInput ? QEventLoop::ExcludeUserInputEvents
                                                         : QEventLoop::AllEvents);
        timer.stop();
        deadline.stop();
        if (request_.cancel && request_.cancel->isCancelled())
            return fail(QStringLiteral("the transfer was stopped"));
        if (overran_)
            return fail(QStringLiteral("no whole answer within %1 s")
                            .arg(request_.timeouts.whole / 1000.0));
        if (!sinkError_.isNull())
            return fail(sinkError_);
        if (timedOut_ && request_.timeoutEnd == HttpTimeoutEnd::EndsQuietly) {
            readHead(reply_, response_);
            response_.endedEarly = true;
            return std::move(response_);
        }
        if (timedOut_)
            return fail(QStringLiteral("no answer within the time-out"));
        take();
        if (!sinkError_.isNull())
            return fail(sinkError_);
        readHead(reply_, response_);
        const QNetworkReply::NetworkError error = reply_.error();
        if (response_.status == 0 ||
            (error != QNetworkReply::NoError && !isStatusError(error, response_.status)))
            return fail(reply_.errorString());
        if (const qint64 announced = announcedLength(); taken_ < announced) {
            brokeOff_ = true;
            return fail(QStringLiteral("the answer broke off after %1 of %2 bytes")
                            .arg(taken_)
                            .arg(announced));
        }
        if (request_.sink && !begun_) {
            if (const Status begun = request_.sink->begin(response_); !begun)
                return fail(begun.error());
        }
        return std::move(response_);
    }

    // The connection ended inside a body that announced its length: Qt may then report the
    // answer as whole, and may send the request once more on its own.
    bool brokeOff() const { return brokeOff_; }

private:
    // The body length the answer announced, as it travels; -1 when it announced none or the
    // body is encoded (then Qt hands over the decoded bytes).
    qint64 announcedLength() const {
        if (request_.method == HttpMethod::Head || response_.status == 204 ||
            response_.status == 304)
            return -1;
        const QByteArray encoding = response_.header("Content-Encoding").trimmed();
        if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
            return -1;
        bool ok = false;
        const qint64 length = response_.header("Content-Length").trimmed().toLongLong(&ok);
        return ok ? length : -1;
    }

    // Moves what arrived into the body or the sink.
    void take() {
        if (!sinkError_.isNull() || reply_.bytesAvailable() <= 0)
            return;
        const QByteArray piece = reply_.readAll();
        taken_ += piece.size();
        if (!request_.sink) {
            if (request_.maxBody > 0 && taken_ > request_.maxBody)
                return stop(
                    QStringLiteral("the answer is larger than %1 bytes").arg(request_.maxBody));
            response_.body += piece;
            return;
        }
        if (!begun_) {
            begun_ = true;
            HttpHead head;
            readHead(reply_, head);
            if (const Status begun = request_.sink->begin(head); !begun)
                return stop(begun.error());
        }
        if (const Status written = request_.sink->write(piece); !written)
            stop(written.error());
    }

    void stop(const QString& reason) {
        sinkError_ = reason.isEmpty() ? QStringLiteral("the body was refused") : reason;
        reply_.abort();
    }

    const HttpRequest& request_;
    QNetworkReply& reply_;
    HttpResponse response_;
    bool timedOut_ = false;
    bool overran_ = false;
    bool begun_ = false;
    bool brokeOff_ = false;
    qint64 taken_ = 0; // body bytes moved so far
    QString sinkError_;
};

} // namespace

HttpAccess::HttpAccess()
    : manager_(std::make_unique<QNetworkAccessManager>()), thread_(QThread::currentThread()) {}

HttpAccess::~HttpAccess() = default;

Result<HttpResponse> HttpAccess::send(const HttpRequest& request) {
    if (QThread::currentThread() != thread_)
        return fail(QStringLiteral("an HTTP access point serves only the thread that made it"));
    if (!isWebUrl(request.url))
        return fail(
            QStringLiteral("\"%1\" is not an http or https address").arg(request.url.toString()));
    const QNetworkRequest networkRequest = qor::networkRequest(request);
    QNetworkReply* reply = nullptr;
    switch (request.method) {
    case HttpMethod::Get:
        reply = manager_->get(networkRequest);
        break;
    case HttpMethod::Post:
        reply = manager_->post(networkRequest, request.body);
        break;
    case HttpMethod::Head:
        reply = manager_->head(networkRequest);
        break;
    }
    std::unique_ptr<QNetworkReply> owned(reply);
    if (request.sink)
        reply->setReadBufferSize(request.readBuffer > 0 ? request.readBuffer : kSinkReadBuffer);
    if (request.cancel && !request.cancel->attach(reply)) {
        reply->abort();
        return fail(QStringLiteral("the transfer was stopped"));
    }
    Transfer transfer(request, *reply);
    Result<HttpResponse> result = transfer.run();
    if (request.cancel)
        request.cancel->detach();
    if (transfer.brokeOff()) {
        // Nothing of that connection may go on: a request Qt sent again would be read into
        // memory nobody frees until the thread ends.
        owned.reset();
        manager_->clearConnectionCache();
    }
    return result;
}

} // namespace qor
