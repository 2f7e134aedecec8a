#include "update/update_list_fetch.h"

#include "net/http_access.h"
#include "net/web_address.h"
#include "update/update_list_signature.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace qor {

namespace {

// A list on a content network may sit behind a redirect or two.
constexpr int kMaxRedirects = 5;

UpdateListFetch failed(QString reason) {
    return {UpdateListFetch::Kind::Failed, QString(), std::move(reason)};
}

Result<HttpResponse> get(HttpAccess& http, const QUrl& url) {
    HttpRequest request;
    request.url = url;
    request.maxRedirects = kMaxRedirects;
    request.wait = HttpWait::AllEvents;
    Result<HttpResponse> response = http.send(request);
    if (response && response->status != 200)
        return fail(QStringLiteral("HTTP status %1").arg(response->status));
    return response;
}

// Runs on the worker thread.
UpdateListFetch fetchHere(const QUrl& url, const QString& address, const QString& updateKey) {
    HttpAccess http;
    const Result<HttpResponse> list = get(http, url);
    if (!list)
        return failed(list.error());
    if (!updateKey.isEmpty()) {
        const QString signatureAddress = address + kSignatureSuffix.toString();
        const QUrl signatureUrl = webUrl(signatureAddress);
        const Result<HttpResponse> signature =
            signatureUrl.isEmpty() ? Result<HttpResponse>(fail(QStringLiteral("no address")))
                                   : get(http, signatureUrl);
        if (!signature)
            return failed(QStringLiteral("the list is not signed (%1: %2)")
                              .arg(signatureAddress, signature.error()));
        if (const Status verified = verifyUpdateList(list->body, signature->body, updateKey);
            !verified)
            return failed(verified.error());
    }
    return {UpdateListFetch::Kind::Text, list->text(), QString()};
}

} // namespace

UpdateListFetch fetchUpdateList(const QString& address, const QString& updateKey, int waitMs) {
    const QUrl url = webUrl(address);
    if (url.isEmpty())
        return failed(QStringLiteral("\"%1\" is not an http or https address").arg(address));

    // The worker writes its result here, and when it was done, before it ends; both are read
    // only after it ended.
    struct Outcome {
        UpdateListFetch fetched;
        qint64 doneMs = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<QThread> worker(
        QThread::create([outcome, clock, url, address, updateKey] {
            outcome->fetched = fetchHere(url, address, updateKey);
            outcome->doneMs = clock.elapsed();
        }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::AllEvents);
    // An event handled during the wait may have held this loop past its end: what came after
    // the wait counts as late.
    if (worker->isFinished() && outcome->doneMs <= waitMs)
        return outcome->fetched;
    // Too late: ending the worker's event loop aborts its transfer; its result is never read.
    worker->quit();
    worker->wait();
    return {UpdateListFetch::Kind::NoReply, QString(),
            QStringLiteral("no answer within %1 ms").arg(waitMs)};
}

} // namespace qor
