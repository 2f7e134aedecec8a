#include "directory/retrieval_requests.h"

namespace qor {

namespace {

constexpr QByteArrayView kEditionAgent =
    "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

// An address that moved (from http to https, say) is followed, as the update list is.
constexpr int kDocumentRedirects = 5;

} // namespace

HttpRequest editionRequest(const QUrl& url, int timeoutMs) {
    HttpRequest request;
    request.url = url;
    request.header("User-Agent", kEditionAgent.toByteArray());
    request.header("Cache-Control", "no-cache");
    request.header("Pragma", "no-cache");
    // Room for the quiet end, which comes a whole idle time after the last byte.
    request.timeouts = {timeoutMs, timeoutMs, 2 * timeoutMs};
    request.timeoutEnd = HttpTimeoutEnd::EndsQuietly;
    request.maxRedirects = kDocumentRedirects;
    request.wait = HttpWait::AllEvents;
    return request;
}

HttpRequest serverListRequest(const QUrl& url, int timeoutMs) {
    HttpRequest request;
    request.url = url;
    request.timeouts = {timeoutMs, timeoutMs, timeoutMs};
    request.maxRedirects = kDocumentRedirects;
    request.wait = HttpWait::AllEvents; // the worker has nothing else to do
    return request;
}

QString joinLinesWithCrLf(QStringView text) {
    QString joined;
    joined.reserve(text.size() + text.size() / 32);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        joined.append(text.sliced(start, end - start)).append(u"\r\n");
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return joined;
}

} // namespace qor
