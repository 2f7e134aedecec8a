// The repair from a package's directory, in one run against qordev on loopback:
//   1. checking an installed client of SIZE MiB in FILES files against its package's
//      directory, against reading the same files once (one thread, 1 MiB reads);
//   2. the repair of three damaged files: the bytes fetched against the package's size.
// The best of several passes counts, after one that warms the caches (a cold disk is the
// disk's speed, not the check's).
//   repair_compare [SIZE_MIB] [FILES] [DIR]   (default 1024 MiB in 2000 files)
#include "compare_support.h"

#include "net/http_access.h"
#include "update/package_repair.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <memory>

namespace {

// The loop runs kPasses + 1 times; pass 0 only warms the caches.
constexpr int kPasses = 5;

// FILES files of sizes around the mean, in folders of 100, SIZE MiB in all.
bool makeClient(const QString& root, qint64 mib, int files) {
    // The fixed seed makes the same sizes and bytes on every run.
    QRandomGenerator random(11);
    const qint64 total = mib << 20;
    // With the defaults, total is 1073741824 bytes and mean is 536870.
    const qint64 mean = total / files;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 left = total;
    for (int i = 0; i < files; ++i) {
        // Each size falls between mean/2 and 3*mean/2 (268435 to 805305 with the defaults), capped
        // by what is left; the last file takes the remainder, so the sizes add up to exactly
        // total, and files after left reaches zero are empty.
        const qint64 size =
            i + 1 == files ? left
                           : std::min(left, mean / 2 + qint64(random.bounded(quint64(mean) + 1)));
        left -= size;
        // Folders hold 100 files each: file 250 goes to data2.
        const QString folder = QStringLiteral("%1/data%2").arg(root).arg(i / 100);
        QDir().mkpath(folder);
        QFile file(QStringLiteral("%1/file%2.bin").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (qint64 done = 0; done < size;) {
            const qint64 n = std::min<qint64>(chunk.size(), size - done);
            // The whole chunk is refilled even when only n bytes of it are written.
            random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            if (file.write(chunk.constData(), n) != n)
                return false;
            done += n;
        }
    }
    return true;
}

QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Sorted, so the same index names the same file in every listing; the damaged files are picked
    // by index.
    files.sort();
    return files;
}

// Stored, as random bytes would be anyway.
bool makePackage(const QString& root, const QString& zipPath) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const QString& path : filesBelow(root)) {
        // Offset 0 and length 0 take the whole file.
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, 0);
        // Entries are named relative to the client root, such as data0/file0.bin.
        const QByteArray name = QDir(root).relativeFilePath(path).toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        // Each entry is stored uncompressed.
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0))
            return false;
    }
    // libzip reads the sources and writes the archive at close, so this is where the package's
    // bytes are actually written.
    return zip_close(archive) == 0;
}

double readOnce(const QStringList& files) {
    // One 1 MiB buffer, and Unbuffered so QFile adds no buffering of its own to the reads.
    const std::unique_ptr<char[]> buffer(new char[1 << 20]);
    QElapsedTimer timer;
    timer.start();
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return -1;
        while (file.read(buffer.get(), 1 << 20) > 0) {
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

qor::RepairReport repair(const QString& url, const QString& client, double* seconds) {
    qor::HttpAccess http;
    // Progress counters the repair is given through the monitor; nothing here reads them.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    const qor::RepairMonitor monitor{{}, done, total};
    QElapsedTimer timer;
    timer.start();
    qor::RepairReport report =
        qor::repairFromPackage(http, {QUrl(url), client + u'/', {}, nullptr}, monitor);
    *seconds = timer.nsecsElapsed() / 1e9;
    // seconds covers the whole repairFromPackage call, fetching included.
    return report;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    QTemporaryDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/qor-XXXXXX")
                               : QString());
    const QString client = dir.filePath(QStringLiteral("client"));
    const QString package = dir.filePath(QStringLiteral("package.zip"));
    if (!makeClient(client, mib, count) || !makePackage(client, package)) {
        std::fprintf(stderr, "cannot write the client and its package\n");
        return 1;
    }
    const QJsonObject config{
        {"packages", QJsonObject{{"/full.zip", QJsonObject{{"versions", QJsonArray{package}}}}}}};
    QProcess qordev;
    const QString base =
        bench::startQordev(qordev, QStringLiteral(QORDEV_PATH), config, dir.path());
    if (base.isEmpty())
        return 1;
    const QString url = base + QStringLiteral("/full.zip");
    const QStringList files = filesBelow(client);
    std::printf("client: %lld MiB in %lld files; package %lld bytes\n", mib, qint64(files.size()),
                QFileInfo(package).size());

    double best = 1e300, bestRead = 1e300;
    for (int pass = 0; pass <= kPasses; ++pass) { // the first pass warms the caches
        double check = 0;
        // Odd passes read before the check and even passes after it, so neither side always meets
        // a cache the other has just warmed; on even passes read stays 0 and readAfter takes the
        // later reading.
        const double read = pass % 2 ? readOnce(files) : 0;
        const qor::RepairReport report = repair(url, client, &check);
        const double readAfter = pass % 2 ? read : readOnce(files);
        // An undamaged client must come back Intact; any other outcome, or a failed read, ends the
        // run.
        if (report.outcome != qor::RepairOutcome::Intact || readAfter < 0) {
            std::fprintf(stderr, "the check did not find the client intact: %s\n",
                         qPrintable(report.reason));
            return 1;
        }
        std::printf("pass %d: check %.3f s, read once %.3f s\n", pass, check, readAfter);
        if (pass == 0)
            continue;
        best = std::min(best, check);
        bestRead = std::min(bestRead, readAfter);
    }
    std::printf("check %.3f s (%.0f MiB/s), read once %.3f s (%.0f MiB/s), ratio %.3f\n", best,
                mib / best, bestRead, mib / bestRead, best / bestRead);

    // Three files damaged in three ways: changed, shortened, removed.
    const QStringList damaged = {files[count / 7], files[count / 2], files[count - 3]};
    {
        QFile changed(damaged[0]);
        // Overwrites the byte at offset 100 with 'x'; the block closes the file before the repair
        // reads it.
        if (!changed.open(QIODevice::ReadWrite) || !changed.seek(100) || changed.write("x") != 1)
            return 1;
    }
    // Halves the second file's length.
    QFile::resize(damaged[1], QFileInfo(damaged[1]).size() / 2);
    QFile::remove(damaged[2]);
    double seconds = 0;
    const qor::RepairReport report = repair(url, client, &seconds);
    const qint64 size = QFileInfo(package).size();
    // Exactly the three damaged files must have been fetched.
    if (report.outcome != qor::RepairOutcome::Repaired || report.fetchedFiles != 3) {
        std::fprintf(stderr, "the repair did not fetch the three files: %s\n",
                     qPrintable(report.reason));
        return 1;
    }
    double again = 0;
    // A further run must then find the client intact.
    if (repair(url, client, &again).outcome != qor::RepairOutcome::Intact) {
        std::fprintf(stderr, "the repaired client is not intact\n");
        return 1;
    }
    std::printf("repair of 3 files: %.3f s, fetched %lld of %lld bytes (%.3f %%)\n", seconds,
                report.fetchedBytes, size, 100.0 * double(report.fetchedBytes) / double(size));
    // qordev was started for 3600 seconds, so it is stopped here.
    qordev.kill();
    qordev.waitForFinished();
    return 0;
}
