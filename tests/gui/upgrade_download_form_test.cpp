// The update window end to end, offscreen: a package from qordev is downloaded and unpacked
// while the bars move, and the window closes by itself. With QOR_SAVE_SCREENSHOT=DIR the
// window with a download's line is saved as DIR/upgrade-window.png (the README's picture).
#include "forms/upgrade_download_form.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/transfer_rate.h"
#include "update/upgrade_window_flow.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

using namespace qor;
using namespace qor::test;

namespace {

// Returns the first visible top-level update window, or nullptr. Hidden instances are skipped, so
// a window that has closed counts as gone.
TfrmUpgradeDownload* shownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmUpgradeDownload*>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace

// DoHttp runs the whole update against a local qordev while a 5 ms timer samples the shown window.
// The samples can only happen inside the event loop that runs during DoHttp.
TEST(TfrmUpgradeDownload, DownloadsWithMovingBarsAndClosesByItself) {
    QTemporaryDir dir;
    // The trailing slash matters because paths are later built by appending, as gameDir +
    // "QorVelto/GameClient.exe".
    const QString gameDir = dir.filePath("game") + '/';
    QDir().mkpath(gameDir);
    // Random bytes do not compress, so the package stays near 400,000 bytes. Under qordev's
    // rate_kib limit it then downloads slowly enough to be sampled many times.
    const QByteArray zip = zipBytes(
        {{"QorVelto/GameClient.exe", "client"}, {"QorVelto/data.bin", randomBytes(400000)}});
    QordevRunner dev(
        {{"packages",
          QJsonObject{{"/full.zip", QJsonObject{{"versions", QJsonArray{writeBytes(
                                                                 dir.filePath("full.zip"), zip)}},
                                                {"rate_kib", 400}}}}}});
    UpgradeInput input;
    input.gameDir = gameDir;
    input.FirstZip = dev.url("/full.zip");

    // A set keeps each bar position once, so repeated samples of the same value count once.
    std::set<int> positions; // of the current bar while it downloads
    QStringList statuses;
    bool laidOut = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TfrmUpgradeDownload* form = shownWindow();
        if (!form)
            return;
        const auto* current = form->findChild<QProgressBar*>("ProgressBarCurDownload");
        const auto* status = form->findChild<QLabel*>("LabelStatus");
        // A position counts only while the status names a download and the bar's maximum is this
        // package's size, which keeps other phases' bars out.
        if (status->text().startsWith(QStringLiteral("正在下载")) &&
            current->maximum() == zip.size())
            positions.insert(current->value());
        // Only changes are appended, so statuses is the sequence of distinct texts seen.
        if (statuses.isEmpty() || statuses.last() != status->text())
            statuses.append(status->text());
        // The layout is checked once, on the first sample that finds a window.
        if (!laidOut) {
            laidOut = true;
            EXPECT_EQ(form->windowTitle(), QStringLiteral("自动更新"));
            EXPECT_EQ(form->size(), QSize(404, 136));
            EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(form->findChild<QGroupBox*>("GroupBox1")->geometry(), QRect(6, 8, 393, 89));
            EXPECT_EQ(current->geometry(), QRect(72, 40, 313, 17));
            EXPECT_EQ(form->findChild<QProgressBar*>("ProgressBarAll")->geometry(),
                      QRect(72, 64, 313, 17));
            const auto* stop = form->findChild<QPushButton*>("ButtonStop");
            EXPECT_EQ(stop->text(), QStringLiteral("停止"));
            EXPECT_EQ(stop->geometry(), QRect(152, 103, 105, 25));
            EXPECT_EQ(form->findChild<QLabel*>("Label1")->text(), QStringLiteral("当前进度:"));
        }
    });
    watch.start(5);

    UpgradeWindows windows;
    UpdateWindowState state;
    const UpgradeResult result = DoHttp(windows, state, input);
    watch.stop();

    EXPECT_FALSE(result.running);
    EXPECT_EQ(result.outcome, UpgradeOutcome::Installed) << result.reason.toStdString();
    EXPECT_TRUE(laidOut);
    // The window closed without any click from the test.
    EXPECT_EQ(shownWindow(), nullptr);
    EXPECT_EQ(readBytes(gameDir + "QorVelto/GameClient.exe"), "client");
    // The bar moved: several positions between empty and full.
    EXPECT_GE(std::count_if(positions.begin(), positions.end(),
                            [&](int p) { return p > 0 && p < zip.size(); }),
              2)
        << statuses.join('|').toStdString();
    // The window may close before a sample catches the final text, so a last status of unpacking
    // is accepted too.
    EXPECT_TRUE(statuses.contains(QStringLiteral("更新完成...")) ||
                statuses.last().startsWith(QStringLiteral("正在解压缩")))
        << statuses.join('|').toStdString();
}

TEST(TfrmUpgradeDownload, BarsTakeRangesBeyond32Bits) {
    QProgressBar bar;
    TfrmUpgradeDownload::setBar(bar, 50, 100);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 50);
    // With total 0 and a value of 5, the bar becomes 0 of 1. A 0..0 range would make Qt draw its
    // busy indicator.
    TfrmUpgradeDownload::setBar(bar, 5, 0);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 1); // empty, not Qt's busy bar
    EXPECT_EQ(bar.value(), 0);
    // 5 × 2^30 + 3 = 5,368,709,123 does not fit in the int that QProgressBar stores, so setBar has
    // to scale both numbers.
    const qint64 huge = (qint64(5) << 30) + 3; // a package over 4 GiB
    TfrmUpgradeDownload::setBar(bar, huge / 2, huge);
    // The scaled maximum stays above 2^29 = 536,870,912, which keeps fine resolution; the halfway
    // value still reads as 0.5 within 1e-6.
    EXPECT_GT(bar.maximum(), 1 << 29);
    EXPECT_NEAR(double(bar.value()) / bar.maximum(), 0.5, 1e-6);
    TfrmUpgradeDownload::setBar(bar, huge, huge);
    EXPECT_EQ(bar.value(), bar.maximum());
}

TEST(TfrmUpgradeDownload, ADownloadsLineWithItsRateFitsAboveTheBars) {
    TfrmUpgradeDownload form;
    // 5,000,000 bytes in 2000 ms gives 2.5 MB/s.
    TransferRate rate; // 2.5 MB/s
    rate.add(0, 7'500'000);
    rate.add(2000, 12'500'000);
    // 100,000,000 - 12,500,000 leaves 87.5 MB, and at 2.5 MB/s that is 35 s, hence "0:35".
    const QString line =
        downloadingLine(QStringLiteral("mod_zelk.zip"), 12'500'000, 100'000'000, rate);
    ASSERT_EQ(line,
              QStringLiteral(
                  "正在下载 mod_zelk.zip (12500000/100000000)  2.5 MB/s，剩余 87.5 MB，约 0:35"));
    form.show();
    const auto* status = form.findChild<QLabel*>("LabelStatus");
    const auto* caption = form.findChild<QLabel*>("Label3");
    const auto* current = form.findChild<QProgressBar*>("ProgressBarCurDownload");
    // A short status stays on its caption's line.
    EXPECT_NEAR(status->geometry().center().y(), caption->geometry().center().y(), 1);

    form.showStatus(line);
    form.showCurrentProgress(12'500'000, 100'000'000);
    form.showOverallProgress(0, 1);
    // All of it is shown, clear of the bar below.
    const QSize needed = status->wordWrap()
                             ? QSize(status->width(), status->heightForWidth(status->width()))
                             : status->sizeHint();
    EXPECT_LE(needed.width(), status->width());
    EXPECT_LE(needed.height(), status->height());
    // bottom() is the last pixel row, so it must be strictly above the bar's top.
    EXPECT_LT(status->geometry().bottom(), current->geometry().top());
    // The picture is saved only when QOR_SAVE_SCREENSHOT names a directory.
    if (const QString dir = qEnvironmentVariable("QOR_SAVE_SCREENSHOT"); !dir.isEmpty()) {
        const QString path = QDir(dir).filePath(QStringLiteral("upgrade-window.png"));
        EXPECT_TRUE(form.grab().save(path)) << path.toStdString();
    }
    form.close();
}
