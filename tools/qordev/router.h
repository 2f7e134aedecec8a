// Routes of qordev: every request is recorded in the log before its handler answers it, and
// anything no service claims gets 404.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>

namespace qor::dev {

class RequestLog;

class Router {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    Router(httplib::Server& server, RequestLog& log) : server_(server), log_(log) {}

    // `pattern` is a regular expression over the whole path.
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // The 404 route for everything else; call after every service has added its routes.
    void finish();

private:
    httplib::Server::Handler logged(Handler handler);

    httplib::Server& server_;
    RequestLog& log_;
};

} // namespace qor::dev
