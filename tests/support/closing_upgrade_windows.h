// Update windows that show nothing and close when the update flow closes them, counting how many
// were made.
#pragma once

#include "update/upgrade_window.h"

#include <QEventLoop>

#include <memory>

namespace qor::test {

class ClosingUpgradeWindows final : public IUpgradeWindows {
public:
    int created = 0;

    std::unique_ptr<IUpgradeWindow> createUpgradeWindow() override {
        ++created;
        return std::make_unique<Window>();
    }

private:
    class Window final : public IUpgradeWindow {
    public:
        void showStatus(const QString&) override {}
        void showCurrentProgress(qint64, qint64) override {}
        void showOverallProgress(qint64, qint64) override {}
        void showModal(IUpgradeWindowEvents& events) override {
            events_ = &events;
            loop_.exec();
        }
        void closeWindow() override {
            if (events_->closeQuery())
                loop_.quit();
        }

    private:
        IUpgradeWindowEvents* events_ = nullptr;
        QEventLoop loop_;
    };
};

} // namespace qor::test
