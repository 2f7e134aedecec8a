// The launcher's start-up sequence up to its windows: the configuration read once, one launcher
// per title, the display's colour depth, the working directory and the firewall. The process
// entry runs it around the creation of the application object and keeps only the Qt wiring.
#pragma once

#include <QString>

#include <optional>

namespace qor {

class IDialogs;
class LauncherState;

// What start-up needs from the system; the entry implements it over the platform layer.
class IStartupSystem {
public:
    enum class MutexState {
        Held,          // this process holds the mutex until it ends
        HeldElsewhere, // another launcher with this title runs
        Unavailable,   // neither: the system refused (`error` says why)
    };
    struct MutexTake {
        MutexState state = MutexState::Unavailable;
        QString error;
    };

    virtual MutexTake takeMutex(const QString& name) = 0;
    // Asks the launcher that holds the mutex to come to the front; false when it does not answer.
    virtual bool activateRunningLauncher(const QString& mutexName) = 0;
    // Switches the display to 32 bits per pixel where needed; the system's code when that fails.
    virtual std::optional<long> fixColorDepth() = 0;
    virtual QString currentDirectory() const = 0;
    virtual bool setCurrentDirectory(const QString& path) = 0;
    virtual void addFirewallException(const QString& name, const QString& path) = 0;
    // A real display is there, so a message box can be seen and closed.
    virtual bool canShowMessages() const = 0;

protected:
    ~IStartupSystem() = default;
};

class LauncherStartup {
public:
    // `state.exePath` and `state.datPath` are set.
    LauncherStartup(LauncherState& state, IStartupSystem& system, IDialogs& dialogs);

    // The steps before the application object: reads the configuration into `state` (a launcher
    // that cannot read it ends here, before anything else, and says why), takes the title and
    // the mutex (a second launcher with the same title raises the first and ends), fixes the
    // colour depth. Returns the exit status when the launcher must end now.
    std::optional<int> begin();
    // The steps after the application object: the launcher's own folder becomes the working
    // directory, and the launcher is registered with the firewall.
    void settle();

private:
    LauncherState& state_;
    IStartupSystem& system_;
    IDialogs& dialogs_;
};

} // namespace qor
