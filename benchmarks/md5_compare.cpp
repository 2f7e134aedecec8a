// MD5File against md5sum on the same large file, in one run: the best of several passes of
// each, both from the page cache, and their ratio.
//   md5_compare [SIZE_MIB] [FILE]   (default 1024 MiB in a temporary folder)
#include "codec/md5_digest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One pass more than this runs; the first is left out of both minimums, so five timed passes of
// each program count.
constexpr int kPasses = 5;

bool makeFile(const QString& path, qint64 mib) {
    QFile file(path);
    // A file already there with exactly mib << 20 bytes (1024 MiB is 1073741824 bytes) is reused
    // without reading it; only its size is checked.
    if (file.exists() && file.size() == mib << 20)
        return true;
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run.
    QRandomGenerator random(1);
    for (qint64 i = 0; i < mib; ++i) {
        // 1 MiB / 4 = 262144 words of 32 bits fill the whole chunk.
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir dir;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("large.bin"));
    std::printf("file: %s (%lld MiB)\n", qPrintable(path), mib);
    if (!makeFile(path, mib)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    double ours = 1e300, theirs = 1e300;
    QString ourDigest, theirDigest;
    // md5sum runs before MD5File in every pass, so both read the file from the page cache.
    for (int pass = 0; pass < kPasses + 1; ++pass) { // the first pass of md5sum warms the cache
        QElapsedTimer timer;
        timer.start();
        QProcess md5sum;
        md5sum.start(QStringLiteral("md5sum"), {path});
        if (!md5sum.waitForFinished(-1) || md5sum.exitCode() != 0) {
            std::fprintf(stderr, "md5sum failed\n");
            return 1;
        }
        // This time includes starting the md5sum process.
        const double t = timer.nsecsElapsed() / 1e9;
        // md5sum's line begins with the 32 hex digits; they are upper-cased before the comparison
        // at the end, which uses only the last pass's two digests.
        theirDigest = QString::fromLatin1(md5sum.readAllStandardOutput().left(32)).toUpper();
        if (pass > 0)
            theirs = std::min(theirs, t);

        timer.restart();
        const qor::Result<QString> digest = qor::MD5File(path);
        const double u = timer.nsecsElapsed() / 1e9;
        if (!digest) {
            std::fprintf(stderr, "%s\n", qPrintable(digest.error()));
            return 1;
        }
        ourDigest = *digest;
        if (pass > 0)
            ours = std::min(ours, u);
    }
    if (ourDigest != theirDigest) {
        std::fprintf(stderr, "digests differ: %s vs %s\n", qPrintable(ourDigest),
                     qPrintable(theirDigest));
        return 1;
    }
    // A ratio below 1 means MD5File was faster, e.g. 0.8 s against 1.0 s gives 0.800.
    std::printf("MD5File %.3f s (%.0f MiB/s), md5sum %.3f s (%.0f MiB/s), ratio %.3f\n", ours,
                mib / ours, theirs, mib / theirs, ours / theirs);
    return 0;
}
