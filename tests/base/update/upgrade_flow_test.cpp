// The update window's rules with a fake window, against packages from qordev: which package a
// run fetches, what it records, stopping and closing.
#include "codec/env_container.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"
#include "update/t_file_down_manager.h"
#include "update/transfer_rate.h"
#include "update/upgrade_window_flow.h"
#include "update/version_record.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace qor;
using namespace qor::test;

namespace {

// Records what the flow shows; a test acts through `onStatus`, which runs at each status the
// timer shows, on the window thread.
class FakeWindow final : public IUpgradeWindow {
public:
    QStringList statuses;
    QList<std::pair<qint64, qint64>> current;
    QList<std::pair<qint64, qint64>> overall;
    bool closed = false;
    int shownAfterClose = 0;
    QList<bool> closeAnswers; // what closeQuery answered, in order
    std::function<void(FakeWindow&, const QString&)> onStatus;

    void showStatus(const QString& text) override {
        shownAfterClose += closed;
        if (statuses.isEmpty() || statuses.last() != text)
            statuses.append(text);
        if (onStatus && !closed)
            onStatus(*this, text);
    }
    void showCurrentProgress(qint64 position, qint64 maximum) override {
        shownAfterClose += closed;
        current.append({position, maximum});
    }
    void showOverallProgress(qint64 position, qint64 maximum) override {
        shownAfterClose += closed;
        overall.append({position, maximum});
    }
    void showModal(IUpgradeWindowEvents& events) override {
        events_ = &events;
        loop_.exec();
        closed = true;
    }
    void closeWindow() override {
        const bool granted = events_->closeQuery();
        closeAnswers.append(granted);
        if (granted)
            loop_.quit();
    }
    void pressStop() { events_->stopPressed(); }

private:
    IUpgradeWindowEvents* events_ = nullptr;
    QEventLoop loop_;
};

// The flow frees its window when the run ends; the test looks at it afterwards, so the flow
// gets a stand-in and the factory keeps the window.
class Forwarder final : public IUpgradeWindow {
public:
    explicit Forwarder(FakeWindow& window) : window_(window) {}
    void showStatus(const QString& text) override { window_.showStatus(text); }
    void showCurrentProgress(qint64 position, qint64 maximum) override {
        window_.showCurrentProgress(position, maximum);
    }
    void showOverallProgress(qint64 position, qint64 maximum) override {
        window_.showOverallProgress(position, maximum);
    }
    void showModal(IUpgradeWindowEvents& events) override { window_.showModal(events); }
    void closeWindow() override { window_.closeWindow(); }

private:
    FakeWindow& window_;
};

class Windows final : public IUpgradeWindows {
public:
    std::function<void(FakeWindow&, const QString&)> onStatus;
    FakeWindow* last = nullptr;

    std::unique_ptr<IUpgradeWindow> createUpgradeWindow() override {
        windows_.push_back(std::make_unique<FakeWindow>());
        last = windows_.back().get();
        last->onStatus = onStatus;
        return std::make_unique<Forwarder>(*last);
    }

private:
    std::vector<std::unique_ptr<FakeWindow>> windows_;
};

// The main window's status line; what it hears once the last window has closed is counted apart.
class StatusLine final : public IStatusLine {
public:
    explicit StatusLine(const Windows& windows) : windows_(windows) {}
    QStringList lines;
    int afterClose = 0;

    void Print(TMessageType, const QString& message) override {
        afterClose += windows_.last && windows_.last->closed;
        lines.append(message);
    }

private:
    const Windows& windows_;
};

constexpr const char* kExe = "QorVelto/GameClient.exe";
constexpr const char* kCocosExe = "QorCoCos/CocosPc_release.exe";

class UpgradeFlow : public ::testing::Test {
protected:
    UpgradeFlow() {
        gameDir_ = dir_.filePath("game") + '/';
        QDir().mkpath(gameDir_);
    }

    QString game(const QString& relative) const { return gameDir_ + relative; }
    void put(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(game(relative)).path());
        writeBytes(game(relative), bytes);
    }
    void record(const TVersionRecord& r) const {
        ASSERT_TRUE(writeVersionRecord(game(kVersionRecordName.toString()), r));
    }
    std::optional<TVersionRecord> recorded() const {
        return readVersionRecord(game(kVersionRecordName.toString())).valueOr(std::nullopt);
    }
    QString hostFile(const char* name, const QByteArray& bytes) const {
        return writeBytes(dir_.filePath(QLatin1StringView(name)), bytes);
    }

    // qordev with a full package, a patch and a Cocos package (each a small zip).
    QJsonObject packages(const QJsonObject& fullExtra = {}) const {
        QJsonObject full = fullExtra;
        full.insert("versions", QJsonArray{hostFile("full.zip", fullZip_)});
        return {{"packages",
                 QJsonObject{
                     {"/full.zip", full},
                     {"/patch.zip",
                      QJsonObject{{"versions", QJsonArray{hostFile("patch.zip", patchZip_)}}}},
                     {"/cocos.zip",
                      QJsonObject{{"versions", QJsonArray{hostFile("cocos.zip", cocosZip_)}}}},
                 }}};
    }

    UpgradeInput input(const QordevRunner& dev) const {
        UpgradeInput in;
        in.gameDir = gameDir_;
        in.FirstZip = dev.url("/full.zip");
        in.FPathUrl = dev.url("/patch.zip");
        in.cocosPackageUrl = dev.url("/cocos.zip");
        return in;
    }

    UpgradeResult run(const UpgradeInput& in, bool repair = false) {
        TransferOptions options;
        options.timeouts.stallMs = 60000; // a stalled test answer is ended by the test, not by time
        return repair ? RepairClient(windows_, state_, in, options, &statusLine_)
                      : DoHttp(windows_, state_, in, options, &statusLine_);
    }

    QTemporaryDir dir_;
    QString gameDir_;
    Windows windows_;
    StatusLine statusLine_{windows_};
    UpdateWindowState state_;
    const QByteArray fullZip_ = zipBytes(
        {{"QorVelto/GameClient.exe", "full client"}, {"QorVelto/data.bin", randomBytes(100000)}});
    const QByteArray patchZip_ = zipBytes({{"QorVelto/patch.txt", "patched"}});
    const QByteArray cocosZip_ = zipBytes({{"QorCoCos/CocosPc_release.exe", "cocos client"}});
};

} // namespace

TEST_F(UpgradeFlow, NothingToDoFetchesNothingAndTheWindowClosesByItself) {
    QordevRunner dev(packages());
    put(kExe, "installed client");
    record({"1.0", "1.1", ""});
    UpgradeInput in = input(dev);
    in.FirstVer = "1.0";
    in.FPathUrlVer = "1.1";
    const UpgradeResult result = run(in);
    EXPECT_FALSE(result.running);
    EXPECT_EQ(result.outcome, UpgradeOutcome::NothingNeeded);
    EXPECT_TRUE(dev.requests().isEmpty());
    ASSERT_TRUE(recorded());
    EXPECT_EQ(recorded()->version, "1.0");
    EXPECT_EQ(recorded()->FPathVersion, "1.1");
    const FakeWindow& window = *windows_.last;
    EXPECT_TRUE(window.closed);
    EXPECT_TRUE(window.statuses.contains(QStringLiteral("更新完成...")))
        << window.statuses.join('|').toStdString();
    // Step 5 fills both bars before the window closes.
    for (const auto& bar : {window.current.last(), window.overall.last()}) {
        EXPECT_GT(bar.second, 0);
        EXPECT_EQ(bar.first, bar.second);
    }
}

TEST_F(UpgradeFlow, RepairFetchesWhatIsDamagedFromThePackageOfTheClientKind) {
    for (const bool cocos : {false, true}) {
        SCOPED_TRACE(cocos ? "Cocos client" : "Velto client");
        QordevRunner dev(packages({{"rate_kib", 200}})); // slow enough for the timer to see it
        put(cocos ? kCocosExe : kExe, "installed client");
        record({"1.0", "1.1", "7"});
        UpgradeInput in = input(dev);
        in.cocosMode = cocos;
        in.FirstVer = "1.0";
        in.FPathUrlVer = "1.1";
        in.cocosVersion = "7";
        const UpgradeResult result = run(in, true);
        EXPECT_EQ(result.outcome, UpgradeOutcome::Installed) << result.reason.toStdString();
        // The directory, then the one entry of the package: the Cocos package has only its
        // client, the full one its client and a file that is missing.
        const QString path = cocos ? "/cocos.zip" : "/full.zip";
        EXPECT_EQ(dev.requests(path).size(), cocos ? 2 : 3);
        EXPECT_EQ(dev.requests().size(), dev.requests(path).size());
        EXPECT_EQ(readBytes(game(cocos ? kCocosExe : kExe)),
                  cocos ? "cocos client" : "full client");
        EXPECT_FALSE(QFile::exists(game("mod_zelk.zip")));
        EXPECT_EQ(recorded()->version, "1.0");
        EXPECT_EQ(recorded()->FPathVersion, "1.1");
        EXPECT_EQ(recorded()->cocospcver, "7");
        if (!cocos) {
            const QStringList& statuses = windows_.last->statuses;
            EXPECT_FALSE(statuses.filter(QStringLiteral("正在修复 2 个文件 (")).isEmpty())
                << statuses.join('|').toStdString();
        }
        QFile::remove(game(kExe));
        QFile::remove(game(kCocosExe));
    }
}

TEST_F(UpgradeFlow, ARepairThatCannotTrustThePackageDownloadsItWhole) {
    QordevRunner dev(packages({{"faults", QJsonArray{QJsonObject{{"ignore_range", true}}}}}));
    put(kExe, "installed client");
    record({"1.0", "", ""});
    UpgradeInput in = input(dev);
    in.FirstVer = "1.0";
    EXPECT_EQ(run(in, true).outcome, UpgradeOutcome::Installed);
    const QList<QJsonObject> requests = dev.requests("/full.zip");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1]["headers"].toObject()["Range"].toString(), "bytes=0-");
    EXPECT_EQ(readBytes(game(kExe)), "full client");
    EXPECT_EQ(readBytes(game("QorVelto/data.bin")).size(), 100000);
}

TEST_F(UpgradeFlow, WithoutRecordAndListOnlyAMissingClientIsFetched) {
    QordevRunner dev(packages());
    EXPECT_EQ(run(input(dev)).outcome, UpgradeOutcome::Installed); // no client: FirstZip
    EXPECT_EQ(dev.requests("/full.zip").size(), 1);
    EXPECT_EQ(readBytes(game(kExe)), "full client");
    ASSERT_TRUE(recorded());
    EXPECT_EQ(recorded()->version, "");

    QFile::remove(game(kVersionRecordName.toString()));
    EXPECT_EQ(run(input(dev)).outcome, UpgradeOutcome::NothingNeeded); // the client is there
    EXPECT_EQ(dev.requests().size(), 1);
    ASSERT_TRUE(recorded());
    EXPECT_EQ(recorded()->version, "");
    EXPECT_EQ(recorded()->FPathVersion, "");
    EXPECT_EQ(recorded()->cocospcver, "");
}

TEST_F(UpgradeFlow, AFullPackageMovesTheVersionAndTheNextRunFetchesThePatch) {
    QordevRunner dev(packages({{"rate_kib", 200}})); // slow enough for the timer to see it
    put(kExe, "old client");
    record({"2.0", "1.0", ""});
    UpgradeInput in = input(dev);
    in.FirstVer = "1.5"; // "2.0" against "1.5": 0 < 5 counts as a new full version
    in.FPathUrlVer = "2.1";

    EXPECT_EQ(run(in).outcome, UpgradeOutcome::Installed);
    EXPECT_EQ(dev.requests("/full.zip").size(), 1);
    EXPECT_EQ(recorded()->version, "1.5");
    EXPECT_EQ(recorded()->FPathVersion, "1.0"); // left for the next run
    const FakeWindow& window = *windows_.last;
    const QString downloading = QStringLiteral("正在下载 mod_zelk.zip (");
    EXPECT_TRUE(std::any_of(window.statuses.begin(), window.statuses.end(), [&](const QString& s) {
        return s.startsWith(downloading);
    })) << window.statuses.join('|').toStdString();
    // The current bar's range is the package's size while it downloads.
    EXPECT_TRUE(std::any_of(window.current.begin(), window.current.end(),
                            [&](const auto& bar) { return bar.second == fullZip_.size(); }));

    EXPECT_EQ(run(in).outcome, UpgradeOutcome::Installed);
    EXPECT_EQ(dev.requests("/patch.zip").size(), 1);
    EXPECT_EQ(readBytes(game("QorVelto/patch.txt")), "patched");
    EXPECT_EQ(recorded()->version, "1.5");
    EXPECT_EQ(recorded()->FPathVersion, "2.1");

    EXPECT_EQ(run(in).outcome, UpgradeOutcome::NothingNeeded);
    EXPECT_EQ(dev.requests().size(), 2);
}

TEST_F(UpgradeFlow, ADownloadShowsItsRateBytesLeftAndTimeLeftAlsoOnTheStatusLine) {
    // About two seconds at 50 KiB/s: a first second with the counts alone, then the rate.
    QordevRunner dev(packages({{"rate_kib", 50}}));
    UpgradeInput in = input(dev);
    EXPECT_EQ(run(in).outcome, UpgradeOutcome::Installed);

    const QRegularExpression line(
        QStringLiteral("^正在下载 mod_zelk\\.zip \\((\\d+)/(\\d+)\\)(  ([\\d.]+) (KB|MB)/s，"
                       "剩余 ([\\d.]+ [KM]B)(，约 ([\\d:]+))?)?$"));
    QStringList downloading;
    int withRate = 0;
    for (const QString& status : windows_.last->statuses) {
        if (!status.startsWith(QStringLiteral("正在下载 ")))
            continue;
        downloading << status;
        const QRegularExpressionMatch m = line.match(status);
        ASSERT_TRUE(m.hasMatch()) << status.toStdString();
        if (m.captured(3).isEmpty()) {
            EXPECT_EQ(withRate, 0) << status.toStdString(); // once known, the rate stays
            continue;
        }
        ++withRate;
        const qint64 cur = m.captured(1).toLongLong();
        const qint64 max = m.captured(2).toLongLong();
        EXPECT_EQ(max, fullZip_.size());
        EXPECT_EQ(m.captured(6), formatBytes(max - cur)) << status.toStdString();
        // Bytes per second: qordev sends no faster than it was told (a wrong unit would).
        const double rate = m.captured(4).toDouble() * (m.captured(5) == "MB" ? 1e6 : 1e3);
        EXPECT_LE(rate, 2 * 50 * 1024) << status.toStdString();
        if (rate >= 1000 && !m.captured(8).isEmpty()) {
            double shown = 0; // h:mm:ss or m:ss
            for (const QString& field : m.captured(8).split(':'))
                shown = shown * 60 + field.toInt();
            const double expected = double(max - cur) / rate; // from the rounded rate shown
            EXPECT_NEAR(shown, expected, 1 + 0.05 * expected) << status.toStdString();
        }
    }
    EXPECT_FALSE(downloading.isEmpty());
    EXPECT_TRUE(line.match(downloading.first()).captured(3).isEmpty())
        << "no rate from a first sample: " << downloading.first().toStdString();
    EXPECT_GT(withRate, 0) << downloading.join('|').toStdString();

    // The status line: the window's own lines at a slower pace, ending with the run's end.
    const QStringList& printed = statusLine_.lines;
    ASSERT_GE(printed.size(), 2);
    EXPECT_EQ(printed.last(), QStringLiteral("更新完成..."));
    for (const QString& text : printed.first(printed.size() - 1))
        EXPECT_TRUE(downloading.contains(text)) << text.toStdString();
    EXPECT_LT(printed.size() - 1, downloading.size());
    EXPECT_EQ(statusLine_.afterClose, 0);
}

TEST_F(UpgradeFlow, TheGameModuleOfAPackageBecomesTheClientUnlessOneIsThere) {
    const QByteArray module =
        readBytes(qor::test::sourcePath(QStringLiteral("tests/fixtures/pe/game-module.exe")));
    const QByteArray other =
        readBytes(qor::test::sourcePath(QStringLiteral("tests/fixtures/pe/normal-x64.exe")));
    ASSERT_FALSE(module.startsWith("<missing>"));
    const QByteArray zip =
        zipBytes({{"Engine.EXE", module}, {"tool.exe", other}, {"QorVelto/readme.txt", "folder"}});
    QordevRunner dev(
        {{"packages",
          QJsonObject{
              {"/full.zip", QJsonObject{{"versions", QJsonArray{hostFile("m.zip", zip)}}}}}}});
    EXPECT_EQ(run(input(dev)).outcome, UpgradeOutcome::Installed);
    EXPECT_EQ(readBytes(game(kExe)), module);
    EXPECT_FALSE(QFile::exists(game("Engine.EXE")));
    EXPECT_EQ(readBytes(game("tool.exe")), other);

    // A client that is there stays; the module keeps its packaged name.
    put(kExe, "kept client");
    EXPECT_EQ(run(input(dev), true).outcome, UpgradeOutcome::Installed);
    EXPECT_EQ(readBytes(game(kExe)), "kept client");
    EXPECT_EQ(readBytes(game("Engine.EXE")), module);
}

TEST_F(UpgradeFlow, StopDuringTheDownloadEndsItAtOnceAndKeepsTheRecord) {
    QordevRunner dev(
        packages({{"faults", QJsonArray{QJsonObject{{"stall_at", 5000}, {"stall_ms", 60000}}}}}));
    put(kExe, "old client");
    record({"1.0", "1.0", ""});
    UpgradeInput in = input(dev);
    in.FirstVer = "2.0";
    windows_.onStatus = [](FakeWindow& window, const QString& status) {
        if (status.startsWith(QStringLiteral("正在下载 mod_zelk.zip (5000/")))
            window.pressStop();
    };
    const UpgradeResult result = run(in);
    EXPECT_TRUE(windows_.last->closed);
    state_.worker->wait(); // it ends soon; had the stop waited for the transfer, it would
                           // have completed and installed the package
    EXPECT_EQ(state_.worker->outcome(), UpgradeOutcome::NotInstalled);
    EXPECT_EQ(state_.worker->reason(), "stopped");
    EXPECT_EQ(recorded()->version, "1.0"); // the next start tries again
    EXPECT_EQ(readBytes(game(kExe)), "old client");
    EXPECT_EQ(result.running ? UpgradeOutcome::NotInstalled : result.outcome,
              UpgradeOutcome::NotInstalled);
}

TEST_F(UpgradeFlow, TheCloseBoxIsRefusedWhileTheRecordIsWritten) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the record would have to be a FIFO that blocks its reader; Windows has none";
#else
    QordevRunner dev(packages());
    put(kExe, "client");
    put("env.json", "old");
    // The record is a pipe: step 3 waits on it until the test has tried the close box.
    const QString recordPath = game(kVersionRecordName.toString());
    ASSERT_EQ(::mkfifo(QFile::encodeName(recordPath).constData(), 0600), 0);
    std::thread writer;
    const auto release = [&] {
        if (!writer.joinable())
            writer = std::thread([&] {
                QFile pipe(recordPath);
                if (pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    pipe.write(R"({"version":"9"})");
            });
    };
    windows_.onStatus = [&](FakeWindow& window, const QString& status) {
        if (status != QStringLiteral("更新完成...") || !window.closeAnswers.isEmpty())
            return;
        window.closeWindow(); // the close box
        release();
    };
    QTimer::singleShot(30000, release); // never wait for ever
    UpgradeInput in = input(dev);
    in.appid = 1234;
    in.promoter = 56;
    in.envKey = QStringLiteral("Km7Wq2Rd9X");
    const UpgradeResult result = run(in);
    writer.join();
    const FakeWindow& window = *windows_.last;
    ASSERT_GE(window.closeAnswers.size(), 2);
    EXPECT_FALSE(window.closeAnswers.first()); // refused in step 3
    EXPECT_TRUE(window.closeAnswers.last());   // the timer's own close
    EXPECT_EQ(result.outcome, UpgradeOutcome::NothingNeeded);
    EXPECT_EQ(recorded()->version, "9");
    const QJsonObject env =
        QJsonDocument::fromJson(
            decodeEnvFile(readBytes(game("env.json")), "Km7Wq2Rd9X").valueOr({}))
            .object();
    EXPECT_EQ(env.value("appid").toInt(), 1234);
    EXPECT_EQ(env.value("promoteid").toInt(), 56);
    EXPECT_EQ(env.value("oper_mode").toInt(), 1);
#endif
}

TEST_F(UpgradeFlow, AWindowClosedDuringTheDownloadHearsNothingMore) {
    QordevRunner dev(
        packages({{"faults", QJsonArray{QJsonObject{{"stall_at", 5000}, {"stall_ms", 60000}}}}}));
    UpgradeInput in = input(dev);
    windows_.onStatus = [](FakeWindow& window, const QString& status) {
        if (status.startsWith(QStringLiteral("正在下载")) && window.closeAnswers.isEmpty())
            window.closeWindow(); // the close box: the download goes on
    };
    const UpgradeResult result = run(in);
    EXPECT_TRUE(result.running);
    ASSERT_TRUE(state_.worker->isRunning());
    QEventLoop loop; // the window's thread goes on with its events
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(windows_.last->shownAfterClose, 0);
    EXPECT_FALSE(statusLine_.lines.isEmpty()); // the download's first line
    EXPECT_EQ(statusLine_.afterClose, 0);
    state_.worker.reset(); // the next window, or the end of the process, stops it first
    EXPECT_FALSE(recorded());
}

TEST_F(UpgradeFlow, APackageThatFailsLeavesTheRecordForTheNextStart) {
    const QByteArray damaged = fullZip_.first(fullZip_.size() - 30) + QByteArray(30, 'x');
    QordevRunner dev(
        {{"packages",
          QJsonObject{{"/full.zip",
                       QJsonObject{{"versions", QJsonArray{hostFile("bad.zip", damaged)}}}}}}});
    put(kExe, "old client");
    record({"1.0", "1.0", ""});
    UpgradeInput in = input(dev);
    in.FirstVer = "2.0";
    const UpgradeResult damagedRun = run(in);
    EXPECT_EQ(damagedRun.outcome, UpgradeOutcome::NotInstalled);
    EXPECT_FALSE(damagedRun.reason.isEmpty());
    EXPECT_EQ(state_.worker->shared().StatusText(), upgradeFailureText(damagedRun.reason));
    EXPECT_EQ(recorded()->version, "1.0");
    EXPECT_TRUE(QFile::exists(game("mod_zelk.zip"))); // left for inspection
    EXPECT_EQ(dev.requests("/full.zip").size(), 1);   // unpacked twice, fetched once

    // No address: nothing is tried, so the record is rewritten and a later patch is fetched.
    in.FirstZip.clear();
    EXPECT_EQ(run(in).outcome, UpgradeOutcome::NoAddress);
    EXPECT_EQ(recorded()->version, "2.0");
    EXPECT_FALSE(QFile::exists(game("mod_zelk.zip"))); // an old package never stays
}

TEST_F(UpgradeFlow, UnpackingKeepsToTheGameDirectoryAndADamagedRecordCountsAsNone) {
    const QByteArray zip = zipBytes({{"../outside.txt", "escaped"}, {"inside.txt", "kept"}});
    QordevRunner dev(
        {{"packages",
          QJsonObject{
              {"/full.zip", QJsonObject{{"versions", QJsonArray{hostFile("e.zip", zip)}}}}}}});
    put(kExe, "client");
    put(kVersionRecordName.toString(), "{\"version\":");
    UpgradeInput in = input(dev);
    in.FirstVer = "1.0";
    EXPECT_EQ(run(in).outcome, UpgradeOutcome::Installed);
    EXPECT_EQ(readBytes(game("inside.txt")), "kept");
    EXPECT_FALSE(QFile::exists(dir_.filePath("outside.txt")));
    EXPECT_EQ(recorded()->version, "1.0");
}

TEST_F(UpgradeFlow, WithoutAGameDirectoryNothingIsFetchedOrWritten) {
    QordevRunner dev(packages());
    UpgradeInput in = input(dev);
    in.gameDir.clear();
    const UpgradeResult result = run(in, true);
    EXPECT_EQ(result.outcome, UpgradeOutcome::NotInstalled);
    EXPECT_TRUE(result.reason.contains("no game directory")) << result.reason.toStdString();
    EXPECT_TRUE(dev.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(kVersionRecordName.toString())); // not in the working folder
    EXPECT_TRUE(windows_.last->closed);
}

TEST(TFileDownManager, TheFirstRegistrationOfANameWins) {
    TFileDownManager files;
    files.Add("Patch.dll", "http://a/first", dkHttp, true, false, "$\\bin");
    files.Add("PATCH.DLL", "http://a/second", dkFtp, false, true, "other");
    EXPECT_EQ(files.count(), 1);
    const TFileItem* item = files.Find("patch.dll");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->FileName, "PATCH.DLL");
    EXPECT_EQ(item->Url, "http://a/first");
    EXPECT_EQ(item->State, ftNormal);
    EXPECT_TRUE(item->Zip);
    EXPECT_FALSE(item->MiniServer);
    EXPECT_EQ(item->DownKind, dkHttp);
    EXPECT_EQ(item->Path, "$\\bin");
    EXPECT_FALSE(files.Find("other.dll"));
}

// A package cut twice is not fetched again from nothing by the next start: its map beside it
// vouches for the bytes there, and the server's validator for the rest.
TEST_F(UpgradeFlow, APackageLeftPartialIsContinuedByTheNextStart) {
    QordevRunner dev(packages(
        {{"faults", QJsonArray{QJsonObject{{"cut_at", 30000}}, QJsonObject{{"cut_at", 60000}}}}}));
    UpgradeInput in = input(dev);
    in.FirstVer = "1.0";
    EXPECT_EQ(run(in).outcome, UpgradeOutcome::NotInstalled);
    EXPECT_EQ(readBytes(game("mod_zelk.zip")).size(), 60000);
    const UpgradeResult next = run(in);
    EXPECT_EQ(next.outcome, UpgradeOutcome::Installed) << next.reason.toStdString();
    // Qt may send a request whose answer broke off once more on its own: only the last one,
    // the next start's, matters.
    const QJsonObject last = dev.requests("/full.zip").last()["headers"].toObject();
    EXPECT_EQ(last["Range"].toString(), "bytes=60000-");
    EXPECT_FALSE(last["If-Range"].toString().isEmpty());
    EXPECT_EQ(readBytes(game(kExe)), "full client");
    EXPECT_FALSE(QFile::exists(game("mod_zelk.zip.qor-segments")));
}
