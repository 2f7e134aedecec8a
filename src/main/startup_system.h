// The system side of start-up over the platform layer and Qt: the named mutex (held until the
// object ends), the channel to a running launcher, the display, the working directory and the
// firewall.
#pragma once

#include "app/startup.h"

#include <memory>

namespace qor {

namespace platform {
class NamedMutex;
}

class StartupSystem final : public IStartupSystem {
public:
    StartupSystem();
    ~StartupSystem();

    MutexTake takeMutex(const QString& name) override;
    bool activateRunningLauncher(const QString& mutexName) override;
    std::optional<long> fixColorDepth() override;
    QString currentDirectory() const override;
    bool setCurrentDirectory(const QString& path) override;
    void addFirewallException(const QString& name, const QString& path) override;
    bool canShowMessages() const override;

    // The local socket name through which a second start reaches this launcher.
    static QString channelName(const QString& mutexName);

private:
    std::unique_ptr<platform::NamedMutex> mutex_;
};

} // namespace qor
