// The download engine on loopback against qordev, in one run:
//   1. a package of SIZE MiB through the engine's transfer loop over one connection, with the
//      MD5 it computes meanwhile, against `curl -s -o` followed by md5sum;
//   2. the same download cut at half and resumed, against the uncut one;
//   3. the peak resident memory of `qorpack check download` (the same loop in its own
//      process) for the package and for one an eighth of its size.
// Each pass writes a fresh file; the best of several passes counts, the order of the programs
// alternating from pass to pass.
//   download_compare [SIZE_MIB] [DIR]   (default 512 MiB, files in a temporary folder; a DIR
//   on a memory file system leaves the disk's write-back out of the comparison)
#include "net/http_access.h"
#include "update/t_down_load_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "compare_support.h"

#include <cstdio>

namespace {

constexpr int kPasses = 5;

// Processor time of the last engine or curl run (user and system, every thread).
double lastCpu = 0;

// The engine's loop into `path`; seconds, or a negative number when it did not complete.
double engine(const QString& url, const QString& path, int expectedTransfers) {
    QFile::remove(path);
    qor::HttpAccess http;
    qor::TDownLoadFile file;
    file.SetUrl(url);
    file.SetFullName(path);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    qor::TransferOptions options;
    options.connections = 1; // the one-connection path (nginx_compare measures segments)
    file.DownLoad(http, options);
    const double seconds = timer.nsecsElapsed() / 1e9;
    getrusage(RUSAGE_SELF, &after);
    lastCpu = bench::cpuSeconds(after) - bench::cpuSeconds(before);
    if (!file.DownFinish() || file.transfers() != expectedTransfers) {
        std::fprintf(stderr, "engine: %s after %d transfers\n", qPrintable(file.reason()),
                     file.transfers());
        return -1;
    }
    return seconds;
}

// The engine computes the file's MD5 while it downloads: curl's side gets md5sum after it.
double curl(const QString& url, const QString& path) {
    QFile::remove(path);
    const bench::ProgramRun run = bench::runProgram({"curl", "-s", "-o", path, url});
    const bench::ProgramRun sum = bench::runProgram({"md5sum", path});
    lastCpu = run.cpu + sum.cpu;
    return run.ok && sum.ok ? run.seconds + sum.seconds : -1;
}

// Peak resident memory (KiB) of one `qorpack check download` run.
long peakKib(const QString& qorpack, const QString& url, const QString& path) {
    QFile::remove(path);
    const bench::ProgramRun run =
        bench::runProgram({qorpack, "check", "download", url, "-o", path, "--connections", "1"});
    return run.ok ? run.peakKib : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 512;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/qor-XXXXXX")
                               : QString());
    const QString large = dir.filePath(QStringLiteral("large.bin"));
    const QString small = dir.filePath(QStringLiteral("small.bin"));
    if (!bench::makeFile(large, mib) || !bench::makeFile(small, std::max<qint64>(1, mib / 8))) {
        std::fprintf(stderr, "cannot write the packages\n");
        return 1;
    }
    // Every second request to /cut breaks off at half.
    QJsonArray cuts;
    for (int i = 0; i <= kPasses; ++i)
        cuts << QJsonObject{{"cut_at", mib << 19}} << QJsonObject();
    const QJsonObject config{
        {"packages",
         QJsonObject{{"/whole", QJsonObject{{"versions", QJsonArray{large}}}},
                     {"/small", QJsonObject{{"versions", QJsonArray{small}}}},
                     {"/cut", QJsonObject{{"versions", QJsonArray{large}}, {"faults", cuts}}}}}};
    QProcess qordev;
    const QString base =
        bench::startQordev(qordev, QStringLiteral(QORDEV_PATH), config, dir.path());
    if (base.isEmpty())
        return 1;
    const QString out = dir.filePath(QStringLiteral("out.bin"));
    std::printf("package: %lld MiB from qordev on loopback\n", mib);

    double ours = 1e300, theirs = 1e300, resumed = 1e300;
    double ourCpu = 1e300, theirCpu = 1e300;
    for (int pass = 0; pass <= kPasses; ++pass) { // the first pass warms the caches
        double c = 0, cc = 0, e = 0, ec = 0;
        if (pass % 2 == 0) {
            c = curl(base + "/whole", out);
            cc = lastCpu;
        }
        e = engine(base + "/whole", out, 1);
        ec = lastCpu;
        const double r = engine(base + "/cut", out, 2);
        if (pass % 2 == 1) {
            c = curl(base + "/whole", out);
            cc = lastCpu;
        }
        if (c < 0 || e < 0 || r < 0)
            return 1;
        std::printf("pass %d: curl %.3f s (cpu %.3f s), engine %.3f s (cpu %.3f s), cut and "
                    "resumed %.3f s\n",
                    pass, c, cc, e, ec, r);
        if (pass == 0)
            continue;
        theirs = std::min(theirs, c);
        ours = std::min(ours, e);
        resumed = std::min(resumed, r);
        theirCpu = std::min(theirCpu, cc);
        ourCpu = std::min(ourCpu, ec);
    }
    std::printf("engine %.3f s (%.0f MiB/s), curl -s -o + md5sum %.3f s (%.0f MiB/s), ratio %.3f\n",
                ours, mib / ours, theirs, mib / theirs, ours / theirs);
    std::printf("processor time: engine %.3f s, curl %.3f s, ratio %.3f\n", ourCpu, theirCpu,
                ourCpu / theirCpu);
    std::printf("cut at half and resumed %.3f s, uncut %.3f s, ratio %.3f (%+.1f %%)\n", resumed,
                ours, resumed / ours, (resumed / ours - 1) * 100);

    const long peakLarge = peakKib(QStringLiteral(QORPACK_PATH), base + "/whole", out);
    const long peakSmall = peakKib(QStringLiteral(QORPACK_PATH), base + "/small", out);
    if (peakLarge < 0 || peakSmall < 0) {
        std::fprintf(stderr, "qorpack check download failed\n");
        return 1;
    }
    std::printf("peak resident memory of qorpack check download: %ld KiB for %lld MiB, %ld KiB "
                "for %lld MiB, ratio %.3f\n",
                peakLarge, mib, peakSmall, std::max<qint64>(1, mib / 8),
                double(peakLarge) / double(peakSmall));
    qordev.kill();
    qordev.waitForFinished();
    return 0;
}
