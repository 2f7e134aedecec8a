// UnzipToDir against "unzip -o -q" on the same archive of many files, in one run: the best of
// several passes of each into folders that already hold the files (as an update finds them),
// and their ratio.
//   unzip_compare [SIZE_MIB] [FILES]   (default 200 MiB in 2000 files)
#include "update/unzip_to_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>

namespace {

// Number of counted passes per tool; main runs one more pass before these that is not counted.
constexpr int kPasses = 3;

// Half text-like (compresses well), half random (stored nearly as is), in nested folders.
bool makeArchive(const QString& path, qint64 totalBytes, int files) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    // A fixed seed gives the same random bytes, and so the same archive, on every run.
    QRandomGenerator random(7);
    QList<QByteArray> contents;
    // Each file gets the whole-number share of the total and the remainder is dropped: 200 MiB
    // over 2000 files gives 104857 bytes each.
    const qint64 each = totalBytes / files;
    for (int i = 0; i < files; ++i) {
        QByteArray content(each, Qt::Uninitialized);
        if (i % 2 == 0) {
            random.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
        } else {
            // Odd-numbered files repeat the 55-character line; taking the index modulo 55 never
            // reaches the string's terminating zero, and adding i shifts where each file starts in
            // it.
            for (qint64 k = 0; k < content.size(); ++k)
                content[k] =
                    "the quick brown fox jumps over the lazy dog 0123456789\n"[(k * 7 + i) % 55];
        }
        // The buffers stay in this list until zip_close, because zip_source_buffer with a zero
        // free flag neither copies nor frees the data it is given.
        contents.append(content);
        // Files spread over 70 folders by i modulo 10 and modulo 7; file 23, for example, lands in
        // data/3/2/file23.bin.
        const QByteArray name =
            QStringLiteral("data/%1/%2/file%3.bin").arg(i % 10).arg(i % 7).arg(i).toUtf8();
        zip_source_t* source =
            zip_source_buffer(archive, contents.last().constData(), zip_uint64_t(each), 0);
        if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            return false;
    }
    return zip_close(archive) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int files = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("package.zip"));
    // The size argument counts MiB; shifting it left by 20 turns it into bytes.
    if (!makeArchive(archive, mib << 20, files)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 1;
    }
    std::printf("archive: %d files, %lld MiB unpacked, %lld MiB packed\n", files, mib,
                QFile(archive).size() >> 20);

    const QString ourDir = dir.filePath(QStringLiteral("ours"));
    const QString theirDir = dir.filePath(QStringLiteral("theirs"));
    double ours = 1e300, theirs = 1e300;
    // Both tools write into the same two folders on every pass, so from the second pass on they
    // overwrite files that are already there.
    for (int pass = 0; pass < kPasses + 1; ++pass) { // the first pass warms the caches
        QElapsedTimer timer;
        timer.start();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {"-o", "-q", archive, "-d", theirDir});
        if (!unzip.waitForFinished(-1) || unzip.exitCode() != 0) {
            std::fprintf(stderr, "unzip failed: %s\n", unzip.readAllStandardError().constData());
            return 1;
        }
        const double t = timer.nsecsElapsed() / 1e9;

        timer.restart();
        const qor::Result<qor::UnzipReport> report = qor::UnzipToDir(archive, ourDir);
        const double u = timer.nsecsElapsed() / 1e9;
        // A pass counts as failed unless UnzipToDir reports exactly one written file per archive
        // entry.
        if (!report || report->written.size() != files) {
            std::fprintf(stderr, "UnzipToDir failed: %s\n", qPrintable(report.error()));
            return 1;
        }
        if (pass > 0) {
            theirs = std::min(theirs, t);
            ours = std::min(ours, u);
        }
    }
    // A ratio below 1 means UnzipToDir was faster than unzip.
    std::printf("UnzipToDir %.3f s, unzip -o -q %.3f s, ratio %.3f\n", ours, theirs, ours / theirs);
    return 0;
}
