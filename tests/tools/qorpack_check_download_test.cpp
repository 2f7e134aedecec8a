// qorpack check download against qordev: the launcher's loop into a file, and its one JSON line.
#include "codec/md5_digest.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"
#include "update/segment_map.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Fixture: a fixed 200000-byte package in package.zip that config serves at /p, with faults chosen
// per test.
class CheckDownload : public ::testing::Test {
protected:
    CheckDownload() {
        package_.resize(200000);
        // Seed 3 makes the package the same on every run.
        QRandomGenerator random(3);
        // bounded(256) gives 0 to 255, one byte for each position.
        for (char& c : package_)
            c = char(random.bounded(256));
        QFile file(dir_.filePath("package.zip"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package_);
    }

    // faults is the list of misbehaviours qordev applies to /p, such as cut_at or range_shift in
    // the tests below.
    QJsonObject config(const QJsonArray& faults = {}) const {
        return {
            {"packages",
             QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{dir_.filePath("package.zip")}},
                                            {"faults", faults}}}}}};
    }
    // Runs "check download URL -o out.zip" against dev at path, which defaults to /p.
    ToolRun check(const QordevRunner& dev, const char* path = "/p") const {
        return runTool(qor::test::builtProgram("qorpack"),
                       {"check", "download", dev.url(QLatin1StringView(path)), "-o", out()});
    }
    QString out() const { return dir_.filePath("out.zip"); }

    QTemporaryDir dir_;
    QByteArray package_;
};

} // namespace

TEST_F(CheckDownload, PrintsOneJsonObjectAndSucceedsWhenComplete) {
    // With cut_at 70000 the expected result takes two transfers with resumed true, while fetched
    // stays 200000: 70000 bytes and then the remaining 130000, each fetched once.
    QordevRunner dev(config({QJsonObject{{"cut_at", 70000}}}));
    const ToolRun run = check(dev);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // stdout is compared byte for byte, so key order, the single trailing newline and the lack of
    // any other output are part of what is checked.
    const QByteArray expected = R"({"bytes":200000,"md5":")" + md5Hex(package_).toLatin1() +
                                R"(","transfers":2,"resumed":true,"status":"complete","reason":"",)"
                                R"("connections":1,"fetched":200000})"
                                "\n";
    EXPECT_EQ(run.out, expected);
    QFile file(out());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The written file must equal the package, not only match its MD5.
    EXPECT_TRUE(file.readAll() == package_);
}

TEST_F(CheckDownload, ContinuesAFileThatIsThereAndSaysWhenItFails) {
    QordevRunner dev(config());
    {
        QFile file(out());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // out.zip already holds the first 123456 bytes before the run.
        file.write(package_.first(123456));
    }
    const QJsonObject continued = QJsonDocument::fromJson(check(dev).out).object();
    // One transfer finishes it and still counts as resumed, because it started from the existing
    // bytes.
    EXPECT_EQ(continued.value("transfers").toInt(), 1);
    EXPECT_TRUE(continued.value("resumed").toBool());
    EXPECT_EQ(continued.value("status").toString(), "complete");
    // last() is the newest request to /p, and its Range must start at the existing file's size.
    EXPECT_EQ(dev.requests("/p").last().value("headers").toObject().value("Range").toString(),
              "bytes=123456-");

    // Removed so the failure case below starts without a partial file.
    QFile::remove(out());
    // /missing is not configured on qordev, so the reason names HTTP 404; the tool still prints
    // its JSON line, with zero bytes and the MD5 of empty input, and exits 1.
    const ToolRun missing = check(dev, "/missing");
    EXPECT_EQ(missing.exitCode, 1);
    const QJsonObject failed = QJsonDocument::fromJson(missing.out).object();
    EXPECT_EQ(failed.value("status").toString(), "failed");
    EXPECT_EQ(failed.value("transfers").toInt(), 1);
    EXPECT_EQ(failed.value("bytes").toInteger(), 0);
    EXPECT_EQ(failed.value("md5").toString(), md5Hex({}));
    EXPECT_TRUE(failed.value("reason").toString().contains("HTTP 404"))
        << missing.out.toStdString();
}

TEST_F(CheckDownload, AHostThatAnswersAResumeWronglyFails) {
    // After the cut at 5000, the resumed answer is shifted by 10 bytes. The tool asks for 5000 and
    // is answered from 5010, so it reports failed with resumed false and keeps exactly the first
    // 5000 bytes, as the MD5 check shows.
    QordevRunner dev(config({QJsonObject{{"cut_at", 5000}}, QJsonObject{{"range_shift", 10}}}));
    const ToolRun run = check(dev);
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject result = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(result.value("bytes").toInteger(), 5000);
    EXPECT_EQ(result.value("md5").toString(), md5Hex(package_.first(5000)));
    EXPECT_EQ(result.value("transfers").toInt(), 2);
    EXPECT_FALSE(result.value("resumed").toBool());
    EXPECT_EQ(result.value("status").toString(), "failed");
    EXPECT_TRUE(result.value("reason").toString().contains("from 5010 where 5000"))
        << run.out.toStdString();
}

TEST_F(CheckDownload, RefusesAnIncompleteCommandLine) {
    // Each line lacks or misstates something: no URL, no -o, --out in place of -o, a negative
    // --limit, --connections 0 or 33, and --speed 1. Each must exit 64 and print the usage line.
    for (const QStringList& args :
         {QStringList{"check", "download"}, QStringList{"check", "download", "http://x/"},
          QStringList{"check", "download", "http://x/", "--out", "f"},
          QStringList{"check", "download", "http://x/", "-o", "f", "--limit", "-5"},
          QStringList{"check", "download", "http://x/", "-o", "f", "--connections", "0"},
          QStringList{"check", "download", "http://x/", "-o", "f", "--connections", "33"},
          QStringList{"check", "download", "http://x/", "-o", "f", "--speed", "1"}}) {
        const ToolRun run = runTool(qor::test::builtProgram("qorpack"), args);
        EXPECT_EQ(run.exitCode, 64) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: qorpack check download URL -o FILE"))
            << run.err.toStdString();
    }
}

// A real kill of a real process in the middle of a segmented download: the next run continues
// from the map beside the file and fetches again at most the last moment's bytes.
TEST(CheckDownloadKilled, ContinuesFromItsMapAndFetchesOnlyWhatWasMissing) {
    // 24 << 20 is 25165824 bytes (24 MiB), a multiple of 4, so the quint32 fill below covers every
    // byte.
    constexpr qint64 kSize = 24 << 20;
    QTemporaryDir dir;
    QByteArray package(kSize, Qt::Uninitialized);
    // Seed 5 makes the content repeat between runs; fillRange counts quint32 words, hence kSize /
    // 4.
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(package.data()), kSize / 4);
    QFile source(dir.filePath("package.zip"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(package);
    source.close();
    // Every connection capped at 4 MiB/s: about three seconds over two connections.
    QordevRunner dev(
        {{"packages", QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{source.fileName()}},
                                                     {"rate_kib", 4096}}}}}});
    const QString out = dir.filePath("out.zip");
    const QStringList args{"check", "download", dev.url("/p"), "-o", out, "--connections", "2"};

    // Started with QProcess, not runTool, because the test has to act while the download is still
    // running.
    QProcess first;
    first.start(builtProgram("qorpack"), args);
    ASSERT_TRUE(first.waitForStarted());
    first.closeWriteChannel();
    // Killed once the map says more than a third is there.
    qint64 seen = 0;
    // A 30-second cap keeps the loop from waiting forever on a download that stalls.
    const QDeadlineTimer deadline(30000);
    // Every 20 ms the map beside out.zip is loaded for this URL, and its doneBytes is taken as
    // what is already complete.
    while (seen < kSize / 3 && !deadline.hasExpired() && first.state() == QProcess::Running) {
        QThread::msleep(20);
        if (const std::optional<SegmentMap> map =
                loadSegmentMap(SegmentMap::pathFor(out), dev.url("/p")))
            seen = map->doneBytes();
    }
    // If the download finished before a third was recorded, there is nothing left to kill and the
    // test stops.
    ASSERT_EQ(first.state(), QProcess::Running) << "finished before it could be killed";
    first.kill();
    // Waits for the killed process to end before the second run opens the same file and map.
    first.waitForFinished();
    ASSERT_GE(seen, kSize / 3);

    // Same arguments, so this run finds out.zip and the map left by the killed one.
    const ToolRun next = runTool(builtProgram("qorpack"), args);
    ASSERT_EQ(next.exitCode, 0) << next.out.toStdString() << next.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(next.out).object();
    EXPECT_EQ(result["md5"].toString(), md5Hex(package));
    // Both connections are reported.
    EXPECT_EQ(result["connections"].toInt(), 2);
    // What the map vouched for at the kill is not fetched again.
    EXPECT_LE(result["fetched"].toInteger(), kSize - seen);
    // A finished download leaves no map beside the file.
    EXPECT_FALSE(QFile::exists(SegmentMap::pathFor(out)));
}
