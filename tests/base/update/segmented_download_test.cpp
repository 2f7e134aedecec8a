// Large downloads over several connections against qordev, whose "rate_kib" caps each
// connection as a CDN does: byte-identical results, a content change that restarts cleanly,
// the map that lets a later start continue, and the bandwidth limit.
#include "codec/md5_digest.h"
#include "net/http_access.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/package_download.h"
#include "update/segment_map.h"
#include "update/t_down_load_file.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

constexpr qsizetype kSize = 4 << 20;

QString header(const QJsonObject& request, const char* name) {
    return request.value("headers").toObject().value(QLatin1StringView(name)).toString();
}

class SegmentedDownload : public ::testing::Test {
protected:
    SegmentedDownload() { options_.segmentThreshold = 1 << 20; }

    QString host(const QByteArray& bytes, const char* name) const {
        return writeBytes(dir_.filePath(QLatin1StringView(name)), bytes);
    }
    QString out() const { return dir_.filePath("out.zip"); }

    // The launcher's package loop into out().
    struct Run {
        bool complete = false;
        QString reason;
        QString md5;
        int transfers = 0;
        int connections = 0;
        qint64 fetched = 0;
    };
    Run download(const QordevRunner& dev) const {
        HttpAccess http;
        TDownLoadFile package;
        package.SetUrl(dev.url("/p"));
        package.SetFullName(out());
        package.DownLoad(http, options_);
        return {package.DownFinish(), package.reason(),      package.md5(),
                package.transfers(),  package.connections(), package.fetched()};
    }

    QTemporaryDir dir_;
    TransferOptions options_;
    const QByteArray v0_ = packageBytes(kSize, 0);
    const QByteArray v1_ = packageBytes(kSize, 1);
};

} // namespace

TEST_F(SegmentedDownload, SeveralCappedConnectionsFetchTheFileByteForByte) {
    QordevRunner dev(packageConfig("/p", {host(v0_, "v0")}, {}, {{"rate_kib", 1024}}));
    const Run run = download(dev);
    ASSERT_TRUE(run.complete) << run.reason.toStdString();
    EXPECT_TRUE(readBytes(out()) == v0_);
    EXPECT_EQ(run.md5, md5Hex(v0_));
    EXPECT_GE(run.connections, 3);
    EXPECT_EQ(run.fetched, kSize);
    EXPECT_FALSE(QFile::exists(SegmentMap::pathFor(out())));
    // After the first answer's head every request is a closed range of the same version.
    const QList<QJsonObject> requests = dev.requests("/p");
    ASSERT_GT(requests.size(), 3);
    const QString validator = header(requests[1], "If-Range");
    EXPECT_FALSE(validator.isEmpty());
    for (qsizetype i = 1; i < requests.size(); ++i) {
        EXPECT_TRUE(header(requests[i], "Range").contains(QRegularExpression("^bytes=\\d+-\\d+$")))
            << header(requests[i], "Range").toStdString();
        EXPECT_EQ(header(requests[i], "If-Range"), validator);
    }
}

TEST_F(SegmentedDownload, AChangeBetweenSegmentsStartsOverAndNeverMixesVersions) {
    QordevRunner dev(
        packageConfig("/p", {host(v0_, "v0"), host(v1_, "v1")},
                      {QJsonObject{}, QJsonObject{}, QJsonObject{}, QJsonObject{{"version", 1}}}));
    const Run run = download(dev);
    ASSERT_TRUE(run.complete) << run.reason.toStdString();
    EXPECT_EQ(run.transfers, 2);
    EXPECT_TRUE(readBytes(out()) == v1_);
    EXPECT_EQ(run.md5, md5Hex(v1_));
}

TEST_F(SegmentedDownload, AStalledConnectionIsDroppedAndItsChunkFetchedAgain) {
    options_.timeouts.stallMs = 300;
    // The third request (a segment's) falls silent from its first byte for far longer.
    QordevRunner dev(packageConfig(
        "/p", {host(v0_, "v0")},
        {QJsonObject{}, QJsonObject{}, QJsonObject{{"stall_at", 0}, {"stall_ms", 5000}}}));
    const Run run = download(dev);
    ASSERT_TRUE(run.complete) << run.reason.toStdString();
    EXPECT_EQ(run.transfers, 1);
    EXPECT_TRUE(readBytes(out()) == v0_);
    EXPECT_EQ(run.md5, md5Hex(v0_));
    // The stalled range was asked again.
    const QList<QJsonObject> requests = dev.requests("/p");
    ASSERT_GT(requests.size(), 3);
    const QString stalled = header(requests[2], "Range");
    int asked = 0;
    for (const QJsonObject& request : requests)
        asked += header(request, "Range") == stalled;
    EXPECT_EQ(asked, 2) << stalled.toStdString();
}

TEST_F(SegmentedDownload, AMapThatCannotBeTrustedStartsOver) {
    SegmentMap other;
    other.url = "http://elsewhere/p";
    other.validator = "\"x\"";
    other.total = kSize;
    other.add({0, kSize / 2});
    QByteArray tampered = other.toBytes();
    tampered.replace("elsewhere", "127.0.0.1");
    const struct {
        const char* name;
        QByteArray map;
    } cases[] = {{"garbage", "{\"format\":"},
                 {"another address", other.toBytes()},
                 {"edited by hand", tampered}};
    QordevRunner dev(packageConfig("/p", {host(v0_, "v0")}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Half a file of the wrong bytes, and the map beside it.
        writeBytes(out(), v1_.first(kSize / 2) + QByteArray(kSize / 2, '\0'));
        writeBytes(SegmentMap::pathFor(out()), c.map);
        const Run run = download(dev);
        ASSERT_TRUE(run.complete) << run.reason.toStdString();
        EXPECT_EQ(run.fetched, kSize);
        EXPECT_TRUE(readBytes(out()) == v0_);
    }
}

// One connection keeps its map too: a later start continues instead of fetching again. (A
// killed segmented download: qorpack_check_download_test.)
TEST_F(SegmentedDownload, ALaterStartContinuesWhatTheMapVouchesFor) {
    options_.connections = 1;
    // Both transfers of the first start are cut: the launcher gives up for now.
    QordevRunner dev(
        packageConfig("/p", {host(v0_, "v0")},
                      {QJsonObject{{"cut_at", 1 << 20}}, QJsonObject{{"cut_at", 3 << 20}}}));
    const Run first = download(dev);
    EXPECT_FALSE(first.complete);
    const std::optional<SegmentMap> map = loadSegmentMap(SegmentMap::pathFor(out()), dev.url("/p"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->prefix(), 3 << 20);
    const Run next = download(dev);
    ASSERT_TRUE(next.complete) << next.reason.toStdString();
    EXPECT_EQ(next.fetched, kSize - (3 << 20));
    EXPECT_TRUE(readBytes(out()) == v0_);
    EXPECT_EQ(next.md5, md5Hex(v0_));
    const QJsonObject last = dev.requests("/p").last();
    EXPECT_EQ(header(last, "Range"), QStringLiteral("bytes=%1-").arg(3 << 20));
    EXPECT_EQ(header(last, "If-Range"), QString::fromLatin1(map->validator));
}

TEST_F(SegmentedDownload, TheLimitHoldsWhateverTheConnections) {
    constexpr qint64 kLimit = 1000 * 1000;
    options_.rateLimit = kLimit;
    const QByteArray bytes = v0_.first(2 << 20);
    QordevRunner dev(packageConfig("/p", {host(bytes, "small")}));
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        options_.connections = connections;
        QFile::remove(out());
        QElapsedTimer timer;
        timer.start();
        const Run run = download(dev);
        ASSERT_TRUE(run.complete) << run.reason.toStdString();
        EXPECT_TRUE(readBytes(out()) == bytes);
        // Never faster than the limit allows, less the small burst an idle line may take.
        EXPECT_GE(timer.elapsed(), (bytes.size() - kLimit / 10) * 1000 / kLimit);
    }
}
