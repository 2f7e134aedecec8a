/*
 * Registers route handlers on an httplib server, wrapping each so that the request is written to
 * the RequestLog before the handler answers it. finish then adds catch-all 404 routes for six
 * methods, which must come after every service's routes.
 */
#include "router.h"

#include "request_log.h"

namespace qor::dev {

// The wrapper captures this, so the Router must stay alive for as long as the server handles
// requests.
httplib::Server::Handler Router::logged(Handler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& request,
                                                httplib::Response& response) {
        log_.record(request);
        handler(request, response);
    };
}

void Router::get(const std::string& pattern, Handler handler) {
    server_.Get(pattern, logged(std::move(handler)));
}

void Router::post(const std::string& pattern, Handler handler) {
    server_.Post(pattern, logged(std::move(handler)));
}

void Router::finish() {
    const auto notFound = logged([](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not found\n", "text/plain");
    });
    // httplib tries routes in the order they were added, so ".*" only receives what earlier routes
    // did not match.
    server_.Get(".*", notFound);
    server_.Post(".*", notFound);
    server_.Put(".*", notFound);
    server_.Patch(".*", notFound);
    server_.Delete(".*", notFound);
    server_.Options(".*", notFound);
}

} // namespace qor::dev
