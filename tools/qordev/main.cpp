// qordev: the loopback development backend. Binds 127.0.0.1 only; prints the port it listens
// on as the first line of stdout.
//
//   qordev [--port N] [--seconds S] [--config FILE] [--log FILE]
#include "account_service.h"
#include "dev_config.h"
#include "ip_service.h"
#include "request_log.h"
#include "router.h"

#include <httplib.h>

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr int kUsage = 64;

struct Options {
    int port = 0;    // 0: any free port
    int seconds = 0; // 0: until the process is ended
    QString config;
    QString log;
};

int usage(const char* reason) {
    std::fprintf(stderr,
                 "qordev: %s\nusage: qordev [--port N] [--seconds S] [--config FILE] "
                 "[--log FILE]\n",
                 reason);
    return kUsage;
}

bool parse(int argc, char** argv, Options& options, const char** reason) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            *reason = "an option lacks its value";
            return false;
        }
        const QString value = QString::fromLocal8Bit(argv[++i]);
        bool ok = true;
        if (name == "--port") {
            options.port = value.toInt(&ok);
            ok = ok && options.port >= 0 && options.port <= 65535;
        } else if (name == "--seconds") {
            options.seconds = value.toInt(&ok);
            ok = ok && options.seconds >= 0;
        } else if (name == "--config") {
            options.config = value;
        } else if (name == "--log") {
            options.log = value;
        } else {
            *reason = "unknown option";
            return false;
        }
        if (!ok) {
            *reason = "--port needs 0..65535 and --seconds a whole number";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const char* reason = nullptr;
    if (!parse(argc, argv, options, &reason))
        return usage(reason);

    QString error;
    std::optional<qordev::DevConfig> config = options.config.isEmpty()
                                                  ? qordev::DevConfig::fromJson({}, &error)
                                                  : qordev::DevConfig::load(options.config, &error);
    if (!config) {
        std::fprintf(stderr, "qordev: %s\n", qPrintable(error));
        return 2;
    }
    qordev::RequestLog log(options.log);
    if (!log.open(&error)) {
        std::fprintf(stderr, "qordev: %s\n", qPrintable(error));
        return 1;
    }

    httplib::Server server;
    server.set_keep_alive_timeout(2);
    qordev::Router router(server, log);
    qordev::addAccountService(router, *config);
    qordev::addIpService(router, *config);
    router.finish();

    const char* host = "127.0.0.1";
    const int port = options.port == 0                         ? server.bind_to_any_port(host)
                     : server.bind_to_port(host, options.port) ? options.port
                                                               : -1;
    if (port <= 0) {
        std::fprintf(stderr, "qordev: cannot listen on %s:%d\n", host, options.port);
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "qordev: listening on http://%s:%d\n", host, port);

    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    std::thread timer;
    if (options.seconds > 0)
        timer = std::thread([&] {
            std::unique_lock lock(mutex);
            if (!stopped.wait_for(lock, std::chrono::seconds(options.seconds),
                                  [&] { return done; }))
                server.stop();
        });
    const bool listened = server.listen_after_bind();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    stopped.notify_all();
    if (timer.joinable())
        timer.join();
    return listened ? 0 : 1;
}
