// A loopback HTTP server with fixed JSON documents, on a port of its own, for the tests of the
// tools that fetch documents. Tests that include it link cpp-httplib.
#pragma once

#include <QString>

#include <httplib.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace qor::test {

class DocumentServer {
public:
    explicit DocumentServer(std::map<std::string, std::string> documents)
        : documents_(std::move(documents)) {
        for (const auto& [path, body] : documents_)
            server_.Get(path, [&body = body](const httplib::Request&, httplib::Response& res) {
                res.set_content(body, "application/json; charset=utf-8");
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the listening starts would be lost.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DocumentServer() {
        server_.stop();
        thread_.join();
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1StringView(path));
    }

private:
    std::map<std::string, std::string> documents_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace qor::test
