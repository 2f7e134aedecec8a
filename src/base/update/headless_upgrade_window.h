// An update window that shows nothing, for tools and tests: its modal run waits in an event loop
// until the flow closes it.
#pragma once

#include "update/upgrade_window.h"

#include <QEventLoop>

namespace qor {

class HeadlessUpgradeWindow : public IUpgradeWindow {
public:
    void showStatus(const QString&) override {}
    void showCurrentProgress(qint64, qint64) override {}
    void showOverallProgress(qint64, qint64) override {}
    void showModal(IUpgradeWindowEvents& events) override {
        events_ = &events;
        loop_.exec();
        events_ = nullptr;
    }
    void closeWindow() override {
        if (events_ && events_->closeQuery())
            loop_.quit();
    }

private:
    IUpgradeWindowEvents* events_ = nullptr;
    QEventLoop loop_;
};

} // namespace qor
