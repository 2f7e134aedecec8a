/*
 * Runs one update behind a modal window. Open replaces any earlier worker in the shared state,
 * starts a new TDownLoads thread and a 50 ms timer, then blocks in showModal. On each tick,
 * TimerTimer reads the worker's shared step and current file and turns them into bars and a status
 * text. Stepping from usDone to usClosing makes the next tick close the window. stopPressed and
 * closeQuery are the window's callbacks, and both give way while the step is usFinish. The worker
 * is held in UpdateWindowState rather than in the flow, so it can outlive the window.
 */
#include "update/upgrade_window_flow.h"

#include "common/texts.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace qor {

namespace {

constexpr qint64 kDesignMax = 100; // the bars' range before anything is shown

UpgradeResult runWindow(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                        const TransferOptions& options, IStatusLine* statusLine, bool repair) {
    // window is declared before flow, so flow, which holds a reference to it, is destroyed first.
    const std::unique_ptr<IUpgradeWindow> window = windows.createUpgradeWindow();
    UpgradeWindowFlow flow(*window, state, std::move(input), options, statusLine);
    return flow.Open(repair);
}

} // namespace

UpgradeWindowFlow::UpgradeWindowFlow(IUpgradeWindow& window, UpdateWindowState& state,
                                     UpgradeInput input, TransferOptions options,
                                     IStatusLine* statusLine)
    : window_(window), state_(state), input_(std::move(input)), options_(options),
      statusLine_(statusLine) {
    Timer.setInterval(kTimerMs);
    // The lambda captures this; because the timer is a member, it is destroyed with the flow and
    // cannot fire on a dead object.
    QObject::connect(&Timer, &QTimer::timeout, [this] { TimerTimer(); });
}

UpgradeResult UpgradeWindowFlow::Open(bool boRepair) {
    FRepair = boRepair;
    // One worker at a time: one left in the background by an earlier window ends first.
    state_.worker.reset();
    window_.showStatus(QString());
    // Both bars start at 0 of 100 until the first tick shows real maxima.
    showCurrent(0, kDesignMax);
    showAll(0, kDesignMax);
    state_.worker = std::make_unique<TDownLoads>(FRepair, input_, options_);
    TDownLoads& worker = *state_.worker;
    worker.start();
    clock_.start();
    Timer.start();
    window_.showModal(*this);
    Timer.stop();
    // A worker still running here was left behind by closeQuery's timed wait: the result reports
    // running with no outcome, and the worker stays in state_.
    if (!worker.isFinished())
        return {true, UpgradeOutcome::NotInstalled, QString()};
    return {false, worker.outcome(), worker.reason()};
}

void UpgradeWindowFlow::TimerTimer() {
    UpgradeShared& shared = state_.worker->shared();
    QString status = shared.StatusText();
    const qint64 now = clock_.elapsed();
    // The worker thread writes the step, so it is read atomically once per tick.
    switch (shared.step.load()) {
    case usDownload:
        if (const TDownLoadFile* file = shared.current.load()) {
            const qint64 cur = file->WorkCountCur();
            const qint64 max = file->WorkCountMax();
            const TDownLoadStep step = file->Step();
            if (step != dDownLoad)
                rateFile_ = nullptr; // a download after this starts its rate over
            if (step == dDownLoad) {
                measure(*file, cur, now);
                status = downloadingLine(file->FileName(), cur, max, rate_);
                printLine(status, now);
            } else if (step == dUnZipFile)
                status =
                    texts::kUpgradeUnpackingFile.toString().arg(file->FileName()).arg(cur).arg(max);
            else if (step == dCheckFiles)
                status = texts::kRepairChecking.toString().arg(cur).arg(max);
            else if (step == dRepairFiles)
                status = texts::kRepairFetching.toString()
                             .arg(file->RepairFileCount())
                             .arg(cur)
                             .arg(max);
            showCurrent(cur, max);
        }
        // The overall bar shows the current item's index out of the item count.
        showAll(shared.currentIndex.load(), shared.count.load());
        break;
    case usFinish:
        showAll(shared.currentIndex.load(), 0);
        break;
    case usDone:
        // The bars are filled to their last maxima, or to 1 of 1 when a maximum was 0 or less, so
        // both show full.
        showCurrent(currentMax_ > 0 ? currentMax_ : 1, currentMax_ > 0 ? currentMax_ : 1);
        showAll(allMax_ > 0 ? allMax_ : 1, allMax_ > 0 ? allMax_ : 1);
        // The line told a download: it ends with how the run ended, not with a time left.
        if (statusLine_ && printedAt_ >= 0)
            statusLine_->Print(mtNormal, status);
        // The window is closed on the next tick, 50 ms later, so this tick's final status still
        // gets shown.
        shared.step.store(usClosing);
        break;
    case usClosing:
        Timer.stop();
        window_.closeWindow();
        // Returning skips showStatus for a window that is already closing.
        return;
    default:
        break;
    }
    window_.showStatus(status);
}

void UpgradeWindowFlow::stopPressed() {
    // While the step is usFinish, the stop button does nothing.
    if (state_.worker->shared().step.load() == usFinish)
        return;
    state_.worker->Stop();
    window_.closeWindow();
}

bool UpgradeWindowFlow::closeQuery() {
    TDownLoads& worker = *state_.worker;
    // Returning false keeps the window open during usFinish.
    if (worker.shared().step.load() == usFinish)
        return false;
    // A worker that does not end in time carries on alone; nothing reports to this window
    // once the timer has stopped.
    if (worker.isRunning())
        worker.wait(QDeadlineTimer(kCloseWaitMs));
    Timer.stop();
    return true;
}

void UpgradeWindowFlow::measure(const TDownLoadFile& file, qint64 cur, qint64 now) {
    // A different file object restarts the rate, so bytes from an earlier package do not skew the
    // new package's speed.
    if (rateFile_ != &file) {
        rate_.reset();
        rateFile_ = &file;
    }
    rate_.add(now, cur);
}

void UpgradeWindowFlow::printLine(const QString& text, qint64 now) {
    // Prints at most once per kStatusLineMs. For example, after a print at 2000 ms, the ticks at
    // 2050 to 2950 skip and the tick at 3000 prints. The first line prints at once, because
    // printedAt_ starts at -1.
    if (!statusLine_ || (printedAt_ >= 0 && now - printedAt_ < kStatusLineMs))
        return;
    printedAt_ = now;
    statusLine_->Print(mtNormal, text);
}

void UpgradeWindowFlow::showCurrent(qint64 position, qint64 maximum) {
    // The maximum is remembered so that usDone can fill the bar to it.
    currentMax_ = maximum;
    window_.showCurrentProgress(position, maximum);
}

void UpgradeWindowFlow::showAll(qint64 position, qint64 maximum) {
    allMax_ = maximum;
    window_.showOverallProgress(position, maximum);
}

QString downloadingLine(const QString& fileName, qint64 cur, qint64 max, const TransferRate& rate) {
    // One arg call: a name holding "%2" stays as it is.
    QString text = texts::kUpgradeDownloadingFile.toString().arg(fileName, QString::number(cur),
                                                                 QString::number(max));
    const std::optional<double> bytesPerSecond = rate.bytesPerSecond();
    if (!bytesPerSecond)
        return text;
    text += texts::kUpgradeDownloadRate.toString().arg(formatRate(*bytesPerSecond));
    if (max <= 0) // no length: nothing is known to be left
        return text;
    // Clamped so that a count past the length gives no negative figure: cur 120 with max 100 gives
    // 0 left.
    const qint64 left = std::max<qint64>(max - cur, 0);
    text += texts::kUpgradeBytesLeft.toString().arg(formatBytes(left));
    // The time left is added only when the rate can estimate it for this many bytes.
    if (const std::optional<qint64> seconds = rate.secondsLeft(left))
        text += texts::kUpgradeTimeLeft.toString().arg(formatTimeLeft(*seconds));
    return text;
}

UpgradeResult DoHttp(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                     const TransferOptions& options, IStatusLine* statusLine) {
    // The two entry points differ only in the repair flag passed to runWindow.
    return runWindow(windows, state, std::move(input), options, statusLine, false);
}

UpgradeResult RepairClient(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                           const TransferOptions& options, IStatusLine* statusLine) {
    return runWindow(windows, state, std::move(input), options, statusLine, true);
}

} // namespace qor
