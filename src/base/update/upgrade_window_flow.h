// The rules of the update window: it starts the worker, samples the shared state every 50 ms
// into the window, and decides about the stop button and closing. DoHttp and RepairClient
// open a fresh window for one run each.
#pragma once

#include "update/resumable_transfer.h"
#include "update/t_down_loads.h"
#include "update/update_window_state.h"
#include "update/upgrade_input.h"
#include "update/upgrade_window.h"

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
                      TransferOptions options = {});
    UpgradeWindowFlow(const UpgradeWindowFlow&) = delete;
    UpgradeWindowFlow& operator=(const UpgradeWindowFlow&) = delete;

    // Runs the whole update and returns once the window has closed.
    UpgradeResult Open(bool boRepair);

    static constexpr int kTimerMs = 50;
    static constexpr int kCloseWaitMs = 1000;

private:
    void TimerTimer();
    void stopPressed() override;
    bool closeQuery() override;
    void showCurrent(qint64 position, qint64 maximum);
    void showAll(qint64 position, qint64 maximum);

    IUpgradeWindow& window_;
    UpdateWindowState& state_;
    UpgradeInput input_;
    TransferOptions options_;
    bool FRepair = false;
    QTimer Timer;
    qint64 currentMax_ = 0; // the bars' maxima as last shown
    qint64 allMax_ = 0;
};

// Normal mode (the start button) and repair mode (the repair button: the package is fetched
// even when the client is current).
UpgradeResult DoHttp(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                     const TransferOptions& options = {});
UpgradeResult RepairClient(IUpgradeWindows& windows, UpdateWindowState& state, UpgradeInput input,
                           const TransferOptions& options = {});

} // namespace qor
