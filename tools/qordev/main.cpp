// qordev: the loopback development backend. Binds 127.0.0.1 only; prints the port it listens
// on as the first line of stdout.
#include "account_service.h"
#include "demo_client.h"
#include "dev_config.h"
#include "directory_config.h"
#include "directory_service.h"
#include "game_servers.h"
#include "ip_service.h"
#include "package_service.h"
#include "request_log.h"
#include "router.h"
#include "update_service.h"

#include <httplib.h>

#include "platform.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

using namespace qor::dev;

namespace {

// The exit status for argument errors. Configuration errors return 2, and failures to open the
// log, bind or listen return 1.
constexpr int kUsage = 64;
const char* const kUsageText =
    "usage: qordev [--port N] [--seconds S] [--config FILE] [--log FILE]\n"
    "  --port N      listen on 127.0.0.1:N (0, the default: any free port); the port is the\n"
    "                first line of stdout\n"
    "  --seconds S   end after S seconds (0, the default: run until stopped)\n"
    "  --config FILE the services' configuration (JSON)\n"
    "  --log FILE    append one JSON line per request received\n";

struct Options {
    int port = 0;    // 0: any free port
    int seconds = 0; // 0: until the process is ended
    QString config;
    QString log;
};

int usageError(const QString& reason) {
    std::fprintf(stderr, "qordev: %s\n%s", qPrintable(reason), kUsageText);
    return kUsage;
}

// Nothing when the arguments are fine; otherwise the reason.
std::optional<QString> parse(const QStringList& args, Options& options) {
    // Arguments are read as name and value pairs, so a repeated option keeps its last value.
    // --help is handled in main before parsing.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString& name = args[i];
        if (name != u"--port" && name != u"--seconds" && name != u"--config" && name != u"--log")
            return QStringLiteral("unknown option \"%1\"").arg(name);
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(name);
        const QString& value = args[i + 1];
        bool ok = true;
        if (name == u"--port") {
            // toInt sets ok to false for text that is not a number, so "--port x" is rejected like
            // an out-of-range port.
            options.port = value.toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535)
                return QStringLiteral("--port needs a number from 0 to 65535");
        } else if (name == u"--seconds") {
            options.seconds = value.toInt(&ok);
            if (!ok || options.seconds < 0)
                return QStringLiteral("--seconds needs a whole number of seconds");
        } else if (name == u"--config") {
            options.config = value;
        } else {
            options.log = value;
        }
    }
    return std::nullopt;
}

// Without SO_REUSEPORT (which the library sets by default), so that a second backend cannot
// share a port with a running one and take half of its requests.
void exclusiveSocketOptions(socket_t sock) {
    int yes = 1;
    // Only SO_REUSEADDR is set. This function replaces the library's own socket options, and that
    // is what leaves SO_REUSEPORT off.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
}

// The Cocos package suffixes of the directory's servers.
QStringList cocosSuffixes(const QJsonArray& servers) {
    // Distinct non-empty suffixes in first-seen order: servers with "a", "", "a" and "b" give
    // ["a", "b"].
    QStringList suffixes;
    for (const QJsonValue& server : servers) {
        const QString suffix = server.toObject().value(u"three_urlsuffix").toString();
        if (!suffix.isEmpty() && !suffixes.contains(suffix))
            suffixes.append(suffix);
    }
    return suffixes;
}

} // namespace

int main(int argc, char** argv) {
    // Done first, before anything reaches stdout.
    qor::platform::useBinaryStandardOutput();
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        // --help or -h anywhere prints the usage and exits with 0, before any other argument is
        // checked.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsageText, stdout);
            return 0;
        }
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    Options options;
    if (const std::optional<QString> reason = parse(args, options))
        return usageError(*reason);
    // For the game servers, whose sockets run on a Qt thread of their own.
    QCoreApplication application(argc, argv);

    // Without --config the services run on the defaults built from an empty JSON input.
    qor::Result<DevConfig> config =
        options.config.isEmpty() ? DevConfig::fromJson({}) : DevConfig::load(options.config);
    if (!config) {
        std::fprintf(stderr, "qordev: %s\n", qPrintable(config.error()));
        return 2;
    }
    // Declared before the HTTP server, so the folder is removed only after the server has been
    // destroyed.
    const QTemporaryDir demoFolder; // the demo client package, for the life of the server
    const qor::Result<DirectoryConfig> directory =
        DirectoryConfig::fromJson(config->raw.value(QStringLiteral("directory")));
    if (!directory) {
        std::fprintf(stderr, "qordev: %s\n", qPrintable(directory.error()));
        return 2;
    }
    RequestLog log(options.log);
    if (const qor::Status opened = log.open(); !opened) {
        std::fprintf(stderr, "qordev: %s\n", qPrintable(opened.error()));
        return 1;
    }

    // Started before the routes are added, because the directory service lists the ports the game
    // servers actually took. It is declared before the server, so the server is destroyed first.
    GameServers gameServers(log);
    const qor::Result<QJsonArray> servers = gameServers.start(*directory);
    if (!servers) {
        std::fprintf(stderr, "qordev: %s\n", qPrintable(servers.error()));
        return 1;
    }

    httplib::Server server;
    server.set_keep_alive_timeout(2);
    server.set_socket_options(exclusiveSocketOptions);
    Router router(server, log);
    addAccountService(router, *config);
    addIpService(router, *config);
    addDirectoryService(router, *directory, *servers, config->gameId);
    // The initializer list calls all three add functions before the loop checks any result, so
    // every service is added before the first failure is reported.
    for (const qor::Status& added :
         {addDemoClient(router, *config, demoFolder.path(), cocosSuffixes(*servers)),
          addUpdateService(router, *config), addPackageService(router, *config)}) {
        if (!added) {
            std::fprintf(stderr, "qordev: %s\n", qPrintable(added.error()));
            return 2;
        }
    }
    router.finish();

    const char* host = "127.0.0.1";
    // With port 0, bind_to_any_port returns the chosen port. Otherwise the requested port is used
    // when binding succeeds and -1 when it does not, so port <= 0 covers both failures.
    const int port = options.port == 0                         ? server.bind_to_any_port(host)
                     : server.bind_to_port(host, options.port) ? options.port
                                                               : -1;
    if (port <= 0) {
        std::fprintf(stderr, "qordev: cannot listen on %s:%d (is the port taken?)\n", host,
                     options.port);
        return 1;
    }
    // The port is the first line of stdout and is flushed at once, so a process reading the pipe
    // has it before the server starts accepting.
    std::printf("%d\n", port);
    std::fflush(stdout);
    std::fprintf(stderr, "qordev: listening on http://%s:%d\n", host, port);

    // The timer thread waits on stopped for the given seconds. If done is still false by then, it
    // stops the server, and listen_after_bind returns. When the server ends first, setting done
    // and calling notify_all wake the timer, so join does not wait out the full time.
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
    // Blocks, serving requests, until stop() is called or listening fails.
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
