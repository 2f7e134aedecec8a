// The update window: status, the current package's bar and the overall bar, and the stop
// button. It shows what the update flow samples and hands the stop button and the close box to
// it (update/upgrade_window_flow.h); it holds no rule.
#pragma once

#include "update/upgrade_window.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qor {

class TfrmUpgradeDownload final : public QDialog, public IUpgradeWindow {
    Q_OBJECT
public:
    TfrmUpgradeDownload();

    void showStatus(const QString& text) override;
    void showCurrentProgress(qint64 position, qint64 maximum) override;
    void showOverallProgress(qint64 position, qint64 maximum) override;
    void showModal(IUpgradeWindowEvents& events) override;
    void closeWindow() override;

    // A bar of 32-bit range showing a 64-bit one: both scaled down until the maximum fits. A
    // maximum of 0 shows an empty bar (Qt would show a busy one).
    static void setBar(QProgressBar& bar, qint64 position, qint64 maximum);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc: the close box's rules

private:
    QGroupBox* GroupBox1;
    QLabel* Label3;
    QLabel* LabelStatus;
    QLabel* Label1;
    QProgressBar* ProgressBarCurDownload;
    QLabel* Label2;
    QProgressBar* ProgressBarAll;
    QPushButton* ButtonStop;
    IUpgradeWindowEvents* events_ = nullptr; // while shown
};

// A fresh update window for each run.
class UpgradeWindows final : public IUpgradeWindows {
public:
    std::unique_ptr<IUpgradeWindow> createUpgradeWindow() override {
        return std::make_unique<TfrmUpgradeDownload>();
    }
};

} // namespace qor
