// The rules of the update window: it starts the worker, samples the shared state every 50 ms
// into the window (with the rate and the time left while a package downloads), and decides
// about the stop button and closing. The download's line also goes to the main window's status
// line, about once a second. DoHttp and RepairClient open a fresh window for one run each.
#pragma once

#include "common/status_line.h"
#include "update/resumable_transfer.h"
#include "update/t_down_loads.h"
#include "update/transfer_rate.h"
#include "update/update_window_state.h"
#include "update/upgrade_input.h"
#include "update/upgrade_window.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace qor {

struct UpgradeResult {
    bool running = false; // the worker goes on in the background: no outcome yet
    UpgradeOutcome outcome = UpgradeOutcome::NotInstalled;
    QString reason; // why nothing was installed
};

class UpgradeWindowFlow final : private IUpgradeWindowEvents {
public:
    UpgradeWindowFlow(IUpgradeWindow& window, UpdateWindowState& state, UpgradeInput input,
                      TransferOptions options = {}, IStatusLine* statusLine = nullptr);
    UpgradeWindowFlow(const UpgradeWindowFlow&) = delete;
    UpgradeWindowFlow& operator=(const UpgradeWindowFlow&) = delete;

    // Runs the whole update and returns once the window has closed.
    UpgradeResult Open(bool boRepair);

    static constexpr int kTimerMs = 50;
    static constexpr int kCloseWaitMs = 1000;
    static constexpr qint64 kStatusLineMs = 1000; // the status line's pace

private:
    void TimerTimer();
    void stopPressed() override;
    bool closeQuery() override;
    void showCurrent(qint64 position, qint64 maximum);
    void showAll(qint64 position, qint64 maximum);
    // Feeds the rate of the package downloading.
    void measure(const TDownLoadFile& file, qint64 cur, qint64 now);
    void printLine(const QString& text, qint64 now);

    IUpgradeWindow& window_;
    UpdateWindowState& state_;
    UpgradeInput input_;
    TransferOptions options_;
    IStatusLine* statusLine_;
    bool FRepair = false;
    QTimer Timer;
    qint64 currentMax_ = 0; // the bars' maxima as last shown
    qint64 allMax_ = 0;
    QElapsedTimer clock_;
    TransferRate rate_;
    const TDownLoadFile* rateFile_ = nullptr; // the package rate_ measures
    qint64 printedAt_ = -1;                   // clock_'s time of the last line; -1: none yet
};

// The window's line for a package downloading: kUpgradeDownloadingFile, then the rate, the
// bytes left (with a length) and the time left, as far as `rate` knows them.
QString downloadingLine(const QString& fileName, qint64 cur, qint64 max, const TransferRate& rate);

// Normal mode (the start button) and repair mode (the repair button: the package is fetched
// even when the client is current). With a status line, a download is also told there.
UpgradeResult DoHttp(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                     const TransferOptions& options = {}, IStatusLine* statusLine = nullptr);
UpgradeResult RepairClient(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                           const TransferOptions& options = {}, IStatusLine* statusLine = nullptr);

} // namespace qor
