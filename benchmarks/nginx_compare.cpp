// The download engine against nginx on loopback, in one run:
//   a. 64 MiB with every connection capped at 8 MiB/s (nginx's limit_rate, as a CDN does): the
//      engine against curl, which uses one connection. nginx lets every request start with a
//      second's worth of bytes before its limit applies, so the engine's short ranges escape
//      it; the same download from qordev, which paces every answer from its first byte, is
//      measured too;
//   b. 512 MiB uncapped: the engine with the MD5 it computes while the bytes arrive, against
//      curl followed by md5sum;
//   c. the peak resident memory of `qorpack check download` for both sizes;
//   d. `qorpack check download` killed at half and run again, against the uncut download: the
//      bytes nginx sent for both runs together, from its access log;
//   e. the bandwidth limit (2 MB/s) over one connection and over several: the average rate of a
//      download of 20 MB (ten seconds).
// The best of several passes counts (the first warms the caches).
//   nginx_compare [BIG_MIB] [DIR]   (default 512 MiB; DIR on a memory file system leaves the
//   disk's write-back out)
#include "compare_support.h"

#include "codec/md5_digest.h"
#include "net/http_access.h"
#include "update/segment_map.h"
#include "update/t_down_load_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kPasses = 3;

quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

struct Engine {
    double seconds = -1;
    QString md5;
    int connections = 0;
};

Engine engine(const QString& url, const QString& path) {
    QFile::remove(path);
    QFile::remove(qor::SegmentMap::pathFor(path));
    qor::HttpAccess http;
    qor::TDownLoadFile file;
    file.SetUrl(url);
    file.SetFullName(path);
    QElapsedTimer timer;
    timer.start();
    file.DownLoad(http, {});
    Engine run;
    run.md5 = file.md5(); // ready when the last byte is
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.connections = file.connections();
    if (!file.DownFinish()) {
        std::fprintf(stderr, "engine: %s\n", qPrintable(file.reason()));
        run.seconds = -1;
    }
    return run;
}

double curl(const QString& url, const QString& path, bool md5sum) {
    QFile::remove(path);
    QElapsedTimer timer;
    timer.start();
    if (!bench::runProgram({"curl", "-s", "-o", path, url}).ok)
        return -1;
    if (md5sum && !bench::runProgram({"md5sum", path}).ok)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

qint64 sentSoFar(const QString& log) {
    QFile file(log);
    qint64 bytes = 0;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            bytes += line.trimmed().toLongLong();
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 big = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/qor-XXXXXX")
                               : QString());
    const QString root = dir.filePath("www");
    QDir().mkpath(root);
    if (!bench::makeFile(root + "/small.bin", 64) || !bench::makeFile(root + "/big.bin", big)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    const quint16 port = freePort();
    const QString log = dir.filePath("sent.log");
    const QString config = dir.filePath("nginx.conf");
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(
            QStringLiteral("daemon off; master_process off; worker_processes 1; pid %1/nginx.pid;\n"
                           "error_log stderr error;\n"
                           "events { worker_connections 256; }\n"
                           "http { log_format sent '$body_bytes_sent'; access_log %2 sent;\n"
                           "  sendfile on; client_body_temp_path %1; proxy_temp_path %1;\n"
                           "  fastcgi_temp_path %1; uwsgi_temp_path %1; scgi_temp_path %1;\n"
                           "  server { listen 127.0.0.1:%3; root %4;\n"
                           "    location /capped/ { alias %4/; limit_rate 8m; } } }\n")
                .arg(dir.path(), log)
                .arg(port)
                .arg(root)
                .toUtf8());
    }
    QProcess nginx;
    nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    nginx.start(QStringLiteral("nginx"), {"-c", config, "-p", dir.path(), "-e", "stderr"});
    if (!nginx.waitForStarted(5000)) {
        std::fprintf(stderr, "nginx did not start (apt-get install nginx-light)\n");
        return 1;
    }
    QThread::msleep(300);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString out = dir.filePath("out.bin");
    const QString bigMd5 = qor::MD5File(root + "/big.bin").valueOr(QString());

    double ourCapped = 1e300, curlCapped = 1e300, ourBig = 1e300, curlBig = 1e300;
    int connections = 0;
    for (int pass = 0; pass <= kPasses; ++pass) {
        const Engine capped = engine(base + "/capped/small.bin", out);
        const double c = curl(base + "/capped/small.bin", out, false);
        const Engine whole = engine(base + "/big.bin", out);
        const double cm = curl(base + "/big.bin", out, true);
        if (capped.seconds < 0 || c < 0 || whole.seconds < 0 || cm < 0 || whole.md5 != bigMd5) {
            std::fprintf(stderr, "a pass failed (MD5 %s)\n", qPrintable(whole.md5));
            return 1;
        }
        std::printf("pass %d: capped engine %.3f s (%d connections), curl %.3f s; %lld MiB "
                    "engine+md5 %.3f s, curl+md5sum %.3f s\n",
                    pass, capped.seconds, capped.connections, c, big, whole.seconds, cm);
        if (pass == 0)
            continue;
        ourCapped = std::min(ourCapped, capped.seconds);
        curlCapped = std::min(curlCapped, c);
        ourBig = std::min(ourBig, whole.seconds);
        curlBig = std::min(curlBig, cm);
        connections = std::max(connections, capped.connections);
    }
    std::printf("(a) 64 MiB, 8 MiB/s per connection: engine %.3f s over up to %d connections, "
                "curl %.3f s, ratio %.3f (aim 0.3)\n",
                ourCapped, connections, curlCapped, ourCapped / curlCapped);
    std::printf("(b) %lld MiB: engine with MD5 %.3f s, curl + md5sum %.3f s, ratio %.3f (aim "
                "0.8)\n",
                big, ourBig, curlBig, ourBig / curlBig);

    // (a) again with a cap that paces every answer from its first byte.
    QProcess qordev;
    const QString pacedBase = bench::startQordev(
        qordev, QStringLiteral(QORDEV_PATH),
        {{"packages",
          QJsonObject{{"/small", QJsonObject{{"versions", QJsonArray{root + "/small.bin"}},
                                             {"rate_kib", 8192}}}}}},
        dir.path());
    if (pacedBase.isEmpty())
        return 1;
    const QString paced = pacedBase + "/small";
    const Engine pacedEngine = engine(paced, out);
    const double pacedCurl = curl(paced, out, false);
    std::printf("(a) from qordev, 8 MiB/s per answer from its first byte: engine %.3f s over up to "
                "%d connections, curl %.3f s, ratio %.3f (aim 0.3)\n",
                pacedEngine.seconds, pacedEngine.connections, pacedCurl,
                pacedEngine.seconds / pacedCurl);
    qordev.kill();
    qordev.waitForFinished();

    const QString qorpack = QStringLiteral(QORPACK_PATH);
    const auto check = [&](const QString& url) {
        QFile::remove(out);
        QFile::remove(qor::SegmentMap::pathFor(out));
        return bench::runProgram({qorpack, "check", "download", url, "-o", out});
    };
    const bench::ProgramRun large = check(base + "/big.bin");
    const bench::ProgramRun small = check(base + "/small.bin");
    std::printf("(c) peak resident memory of qorpack check download: %ld KiB for %lld MiB, %ld "
                "KiB for 64 MiB (aim under 96 MiB)\n",
                large.peakKib, big, small.peakKib);

    // (d) The uncut download's bytes against a run killed at half plus the run after it.
    const qint64 size = QFileInfo(root + "/big.bin").size();
    QFile::remove(out);
    QFile::remove(qor::SegmentMap::pathFor(out));
    const qint64 before = sentSoFar(log);
    const bench::ProgramRun first = bench::runProgram(
        {qorpack, "check", "download", base + "/capped/big.bin", "-o", out}, QString(), false);
    if (!first.ok)
        return 1;
    for (;;) {
        QThread::msleep(20);
        const std::optional<qor::SegmentMap> map =
            qor::loadSegmentMap(qor::SegmentMap::pathFor(out), base + "/capped/big.bin");
        if (map && map->doneBytes() >= size / 2)
            break;
    }
    kill(first.pid, SIGKILL);
    waitpid(first.pid, nullptr, 0);
    const QString result = dir.filePath("result.json");
    if (!bench::runProgram({qorpack, "check", "download", base + "/capped/big.bin", "-o", out},
                           result)
             .ok)
        return 1;
    QThread::msleep(200); // the access log's last lines
    const qint64 sent = sentSoFar(log) - before;
    QFile resultFile(result);
    resultFile.open(QIODevice::ReadOnly);
    const QJsonObject json = QJsonDocument::fromJson(resultFile.readAll()).object();
    std::printf("(d) killed at half and run again: %lld bytes sent for %lld (%+.2f %%, aim "
                "under 5 %%), MD5 %s\n",
                sent, size, 100.0 * double(sent - size) / double(size),
                json["md5"].toString() == bigMd5 ? "right" : "WRONG");
    // (e) The limit, whatever the connections.
    if (!bench::makeFile(root + "/limit.bin", 20)) // 20 MiB: above the segments' threshold
        return 1;
    for (const int connections : {1, 8}) {
        constexpr qint64 kLimit = 2000 * 1000;
        QFile::remove(out);
        QFile::remove(qor::SegmentMap::pathFor(out));
        qor::HttpAccess http;
        qor::TDownLoadFile file;
        file.SetUrl(base + "/limit.bin");
        file.SetFullName(out);
        qor::TransferOptions options;
        options.rateLimit = kLimit;
        options.connections = connections;
        QElapsedTimer timer;
        timer.start();
        file.DownLoad(http, options);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double rate = double(QFileInfo(out).size()) / seconds;
        std::printf("(e) limit %lld B/s over up to %d connections (%d used): %.0f B/s on "
                    "average over %.1f s (%+.2f %%, aim within 5 %%)\n",
                    kLimit, connections, file.connections(), rate, seconds,
                    100.0 * (rate / double(kLimit) - 1));
    }
    nginx.kill();
    nginx.waitForFinished();
    return 0;
}
