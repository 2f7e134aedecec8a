// The package loop's transfers against qordev: every fault of a download host ends in a file
// that is byte for byte the package, or in a clean failure that keeps the bytes already there;
// never in a mix of two versions.
#include "net/http_access.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/t_down_load_file.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// At 300 000 bytes, cuts at 1, 1000 and 65536 bytes all fall inside the package.
constexpr qsizetype kSize = 300 * 1000;

// What one DownLoad left behind: whether it finished, its HTTP transfer count, whether a transfer
// continued earlier bytes, its reason, and the bytes on disk.
struct Fetched {
    bool complete = false;
    int transfers = 0;
    bool resumed = false;
    QString reason;
    QByteArray file;
};

// Runs one package loop to its end on the calling thread, then reads the output file. Default
// options keep the loop's own timeouts.
Fetched download(const QString& url, const QString& path, const TransferOptions& options = {}) {
    HttpAccess http;
    TDownLoadFile package;
    package.SetUrl(url);
    package.SetFullName(path);
    package.DownLoad(http, options);
    return {package.DownFinish(), package.transfers(), package.resumed(), package.reason(),
            readBytes(path)};
}

// A request header as qordev recorded it, or an empty string when the request had none.
QString header(const QJsonObject& request, const char* name) {
    return request.value("headers").toObject().value(QLatin1StringView(name)).toString();
}

// The requests of the transfers: Qt's HTTP client may send a request whose answer broke off
// once more on its own (and drop that answer), so a repeat of the one before is left out.
QList<QJsonObject> transfers(const QordevRunner& dev) {
    QList<QJsonObject> list;
    // Two consecutive requests count as one only when both Range and If-Range match. For example,
    // "bytes=0-" twice is one transfer, while "bytes=0-" then "bytes=1000-" are two.
    for (const QJsonObject& request : dev.requests("/p"))
        if (list.isEmpty() || header(request, "Range") != header(list.last(), "Range") ||
            header(request, "If-Range") != header(list.last(), "If-Range"))
            list.append(request);
    return list;
}

class Download : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir_.filePath(QLatin1StringView(name)); }
    // Writes version n of the package and returns its path. Any n other than 0 goes to the file
    // v1.
    QString version(int n) const {
        return writeBytes(file(n == 0 ? "v0" : "v1"), packageBytes(kSize, n));
    }

    QTemporaryDir dir_;
    // The bytes version() writes, kept to compare results against.
    const QByteArray v0_ = packageBytes(kSize, 0);
    const QByteArray v1_ = packageBytes(kSize, 1);
};

} // namespace

TEST_F(Download, ACutTransferIsContinuedFromTheByteWhereItBroke) {
    // Cuts after the first byte, inside, at a 64 KiB boundary, and one byte before the end.
    for (const qsizetype cut : {qsizetype(1), qsizetype(1000), qsizetype(65536), kSize - 1}) {
        SCOPED_TRACE(cut);
        // qordev serves version 0 and breaks the first answer off after cut bytes.
        QordevRunner dev(packageConfig("/p", {version(0)}, {QJsonObject{{"cut_at", cut}}}));
        const QString out = file("out.zip");
        // Removed so each round starts with no partial file.
        QFile::remove(out);
        const Fetched run = download(dev.url("/p"), out);
        EXPECT_TRUE(run.complete) << run.reason.toStdString();
        // Two transfers: the cut one and the one that continues it.
        EXPECT_EQ(run.transfers, 2);
        EXPECT_TRUE(run.resumed);
        EXPECT_TRUE(run.file == v0_);
        const QList<QJsonObject> requests = transfers(dev);
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(header(requests[0], "Range"), "bytes=0-");
        // The second request starts at the cut; a cut at 1000 asks for "bytes=1000-".
        EXPECT_EQ(header(requests[1], "Range"), QStringLiteral("bytes=%1-").arg(cut));
        // The validator of the first answer: the ETag of the version it served.
        EXPECT_TRUE(header(requests[1], "If-Range").startsWith("\"0-"))
            << header(requests[1], "If-Range").toStdString();
        // With identity the body is not compressed, so the Range offsets count bytes of the file
        // itself.
        EXPECT_EQ(header(requests[1], "Accept-Encoding"), "identity");
    }
}

TEST_F(Download, WhatTheSecondAnswerDoesDecidesBetweenAppendingRestartingAndFailing) {
    constexpr qint64 kCut = 2000;
    const QJsonObject cut{{"cut_at", kCut}};
    // What the first transfer left on disk before its cut at 2000.
    const QByteArray prefix = v0_.first(kCut);
    // Ignoring Range or serving version 1 makes the loop restart the file from byte 0. A start of
    // 2003 where 2000 was asked, or a total of 300001, fails and keeps the 2000 bytes. A second
    // cut at 3000 keeps 3000 bytes and still ends after two transfers.
    const struct {
        const char* name;
        QJsonObject second;     // the fault of the second request
        QJsonObject validators; // which validators the host sends
        bool complete;
        QByteArray file;
        bool resumed;
        // A part of the loop's reason; the empty text matches any reason.
        const char* reason;
    } cases[] = {
        {"range ignored", {{"ignore_range", true}}, {}, true, v0_, false, ""},
        {"content changed (ETag)", {{"version", 1}}, {}, true, v1_, false, ""},
        {"content changed (Last-Modified)",
         {{"version", 1}},
         {{"etag", false}},
         true,
         v1_,
         false,
         ""},
        {"no validator at all",
         {},
         {{"etag", false}, {"last_modified", false}},
         true,
         v0_,
         true,
         ""},
        {"wrong start", {{"range_shift", 3}}, {}, false, prefix, false, "from 2003 where 2000"},
        {"wrong total", {{"total_shift", 1}}, {}, false, prefix, false, "300001 bytes long"},
        {"cut again", {{"cut_at", 3000}}, {}, false, v0_.first(3000), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again each round, since every round replaces v1.
        const QString v1 = version(1);
        {
            // Another time for the second version, so that Last-Modified tells them apart.
            QFile changed(v1);
            // Opened because setFileTime works only on an open file.
            ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
            changed.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                QFileDevice::FileModificationTime);
        }
        // Both versions go to qordev, and the faults apply to the first and second request in
        // turn.
        QordevRunner dev(packageConfig("/p", {version(0), v1}, {cut, c.second}, c.validators));
        const QString out = file("out.zip");
        QFile::remove(out);
        const Fetched run = download(dev.url("/p"), out);
        EXPECT_EQ(run.complete, c.complete) << run.reason.toStdString();
        EXPECT_EQ(run.transfers, 2);
        EXPECT_EQ(run.resumed, c.resumed);
        EXPECT_TRUE(run.file == c.file) << run.file.size() << " bytes";
        EXPECT_TRUE(run.reason.contains(QLatin1StringView(c.reason))) << run.reason.toStdString();
        const QList<QJsonObject> requests = transfers(dev);
        ASSERT_EQ(requests.size(), 2);
        // Only the case that also drops Last-Modified leaves the host without a validator, and
        // only then does the second request carry no If-Range.
        const bool validators = !c.validators.contains("last_modified");
        EXPECT_EQ(header(requests[1], "If-Range").isEmpty(), !validators);
    }
}

TEST_F(Download, AStalledTransferEndsAndTheNextOneContinuesIt) {
    // The first answer pauses for 5 seconds after 150000 bytes.
    QordevRunner dev(
        packageConfig("/p", {version(0)}, {QJsonObject{{"stall_at", 150000}, {"stall_ms", 5000}}}));
    TransferOptions options;
    // 200 ms without data ends the stalled transfer long before the pause is over, and the next
    // transfer continues it.
    options.timeouts.stallMs = 200;
    const Fetched run = download(dev.url("/p"), file("out.zip"), options);
    EXPECT_TRUE(run.complete) << run.reason.toStdString();
    EXPECT_EQ(run.transfers, 2);
    EXPECT_TRUE(run.resumed);
    EXPECT_TRUE(run.file == v0_);
}

TEST_F(Download, StopEndsARunningTransferAndKeepsItsBytes) {
    QordevRunner dev(packageConfig("/p", {version(0)},
                                   {QJsonObject{{"stall_at", 150000}, {"stall_ms", 60000}}}));
    TDownLoadFile package;
    package.SetUrl(dev.url("/p"));
    package.SetFullName(file("out.zip"));
    TransferOptions options;
    options.timeouts.stallMs = 120000; // only the stop can end it soon
    // DownLoad blocks until the loop ends, so it runs on a worker that creates its own HttpAccess.
    // This thread watches the bytes and calls Stop.
    QThread* worker = QThread::create([&] {
        HttpAccess http;
        package.DownLoad(http, options);
    });
    worker->start();
    // Polls WorkCountCur, the bytes written so far, until the pause is reached or 20 s have
    // passed.
    const QDeadlineTimer deadline(20000);
    while (package.WorkCountCur() < 150000 && !deadline.hasExpired())
        QThread::msleep(5);
    package.Stop();
    // Joins the worker before reading the package's state and deleting the thread.
    worker->wait();
    delete worker;
    EXPECT_FALSE(package.DownFinish());
    EXPECT_EQ(package.transfers(), 1);
    EXPECT_EQ(package.reason(), "stopped");
    // Stop keeps exactly the 150000 bytes received before the pause.
    EXPECT_TRUE(readBytes(file("out.zip")) == v0_.first(150000));
}

TEST_F(Download, AFileAlreadyThereIsContinuedOrFoundWhole) {
    QordevRunner dev(packageConfig("/p", {version(0)}));
    const QString out = file("out.zip");
    // A 12345-byte prefix of the same version, so one transfer from byte 12345 finishes it.
    writeBytes(out, v0_.first(12345));
    const Fetched partial = download(dev.url("/p"), out);
    EXPECT_TRUE(partial.complete) << partial.reason.toStdString();
    EXPECT_EQ(partial.transfers, 1);
    EXPECT_TRUE(partial.resumed);
    EXPECT_TRUE(partial.file == v0_);

    const Fetched whole = download(dev.url("/p"), out); // a 416 for bytes past the end
    EXPECT_TRUE(whole.complete) << whole.reason.toStdString();
    EXPECT_EQ(whole.transfers, 1);
    EXPECT_FALSE(whole.resumed);
    EXPECT_TRUE(whole.file == v0_);
    // The second run asked from 300000, the file's full size. It took the 416 answer as a finished
    // file, not as a reason to restart.
    EXPECT_EQ(header(dev.requests("/p").last(), "Range"), QStringLiteral("bytes=%1-").arg(kSize));
}

TEST_F(Download, NoUsableAnswerEndsTheLoopAtOnce) {
    QordevRunner dev(packageConfig("/p", {version(0)}));
    const QString out = file("out.zip");
    // Four bytes that no failing run may replace or shorten.
    writeBytes(out, "kept");
    // A 404 from the host ends the loop after its one transfer.
    const Fetched missing = download(dev.url("/missing"), out);
    EXPECT_FALSE(missing.complete);
    EXPECT_EQ(missing.transfers, 1);
    EXPECT_TRUE(missing.reason.contains("HTTP 404")) << missing.reason.toStdString();
    EXPECT_EQ(missing.file, "kept");

    // With the host stopped the connection fails, again after one transfer.
    dev.stop();
    const Fetched nobody = download(dev.url("/p"), out);
    EXPECT_FALSE(nobody.complete);
    EXPECT_EQ(nobody.transfers, 1);
    EXPECT_EQ(nobody.file, "kept");

    // An address that is neither http nor https is refused with a reason.
    const Fetched notWeb = download("file:///etc/passwd", out);
    EXPECT_FALSE(notWeb.complete);
    EXPECT_TRUE(notWeb.reason.contains("not an http or https address"))
        << notWeb.reason.toStdString();
}

TEST_F(Download, OffsetsAndCountersAre64Bit) {
    // Sparse files: a package of 3 GiB and 17 bytes whose last 1000 bytes are still missing.
    constexpr qint64 kHuge = (qint64(3) << 30) + 17;
    const QString host = file("huge.bin");
    {
        QFile f(host);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file with zeros to kHuge - 1000, so only the last 1000 bytes are
        // written.
        ASSERT_TRUE(f.resize(kHuge - 1000));
        f.seek(kHuge - 1000);
        f.write(v0_.first(1000));
    }
    QordevRunner dev(packageConfig("/p", {host}));
    const QString out = file("out.bin");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The output already holds all but the last 1000 bytes. The loop must continue from
        // 3221224489, past what a signed 32-bit integer holds.
        ASSERT_TRUE(f.resize(kHuge - 1000));
    }
    HttpAccess http;
    TDownLoadFile package;
    package.SetUrl(dev.url("/p"));
    package.SetFullName(out);
    package.DownLoad(http, {});
    EXPECT_TRUE(package.DownFinish()) << package.reason().toStdString();
    // Max and Cur count the whole file, not only the 1000 bytes of this transfer.
    EXPECT_EQ(package.WorkCountMax(), kHuge);
    EXPECT_EQ(package.WorkCountCur(), kHuge);
    EXPECT_EQ(header(dev.requests("/p").value(0), "Range"),
              QStringLiteral("bytes=%1-").arg(kHuge - 1000));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), kHuge);
    f.seek(kHuge - 1000);
    EXPECT_TRUE(f.readAll() == v0_.first(1000));
}

TEST(ContentRange, ReadsOnlyWellFormedValues) {
    const struct {
        const char* text;
        qint64 first, last, total;
    } good[] = {
        {"bytes 0-99/100", 0, 99, 100},
        {"BYTES 10-10/*", 10, 10, -1},
        {"bytes */5000", -1, -1, 5000},
        {" bytes 3221225472-4294967296/4294967297 ", 3221225472, 4294967296, 4294967297},
    };
    for (const auto& c : good) {
        const std::optional<ContentRange> range = parseContentRange(c.text);
        ASSERT_TRUE(range) << c.text;
        EXPECT_EQ(range->first, c.first) << c.text;
        EXPECT_EQ(range->last, c.last) << c.text;
        EXPECT_EQ(range->total, c.total) << c.text;
    }
    for (const char* bad : {"", "bytes", "bytes 0-99", "items 0-9/10", "bytes 9-0/10",
                            "bytes 0-10/10", "bytes -1-5/10", "bytes 0-5/x", "bytes */*",
                            "bytes 0-99999999999999999999/*", "bytes 1 -5/10"})
        EXPECT_FALSE(parseContentRange(bad)) << bad;
}
