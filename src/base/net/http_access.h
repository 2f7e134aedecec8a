// The one HTTP access point of a thread: it owns the thread's network access manager, and every
// client hands its requests to it. The thread that makes it owns it and passes it to the clients
// that run there; another thread makes its own.
#pragma once

#include "common/result.h"
#include "net/http_request.h"
#include "net/http_response.h"

#include <memory>

class QNetworkAccessManager;
class QThread;

namespace qor {

class HttpAccess {
public:
    HttpAccess();
    ~HttpAccess();
    HttpAccess(const HttpAccess&) = delete;
    HttpAccess& operator=(const HttpAccess&) = delete;

    // Sends the request and waits in a local event loop, in the request's waiting style, until
    // the answer is complete or a time-out ends it. An answer of any status is a response; a
    // failure means that no answer came (no connection, a time-out, a refused address, a sink
    // that ended the transfer, a cancel) and says why.
    Result<HttpResponse> send(const HttpRequest& request);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QThread* thread_;
};

} // namespace qor
