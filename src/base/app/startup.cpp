/*
 * Runs the launcher's start-up in two phases over IStartupSystem and IDialogs, so the system calls
 * can be replaced in checks. begin fills the configuration, window title and mutex name in
 * LauncherState, and ends the launcher when the configuration is unreadable or another launcher
 * holds the mutex. A nullopt from begin means start-up goes on; settle then moves the working
 * directory to the folder of state.exePath and registers the firewall exception.
 */
#include "app/startup.h"

#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace qor {

namespace {

// Makes "C:/app" and "C:/app/" compare equal in settle.
QString withTrailingSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

LauncherStartup::LauncherStartup(LauncherState& state, IStartupSystem& system, IDialogs& dialogs)
    : state_(state), system_(system), dialogs_(dialogs) {}

std::optional<int> LauncherStartup::begin() {
    qCInfo(lcStart).noquote() << "started at" << QDateTime::currentDateTime().toString(Qt::ISODate);
    // Started by a replacement script, the launcher would run, and start the client, at idle
    // priority.
    if (std::string error; !platform::restoreNormalPriority(&error))
        qCWarning(lcStart).noquote()
            << "the priority stays as it is:" << QString::fromStdString(error);

    Result<LauncherConfig> config = readLauncherConfig(state_.datPath);
    if (!config) {
        // The reason is recorded in the state whether or not a dialog can show it; the exit status
        // is 1.
        state_.requestTermination(config.error());
        // A launcher started by a double-click has nobody reading its log.
        if (system_.canShowMessages())
            dialogs_.messageBox(texts::kCannotStart.toString() + config.error(),
                                texts::kHintCaption.toString(), IDialogs::Icon::Error,
                                IDialogs::Buttons::Ok);
        return 1;
    }
    state_.config = std::move(*config);
    state_.windowTitle = state_.config.record.Title();
    // A title "Qor" gives "_QOR_LOGIN_Qor", so launchers with different titles can run side by
    // side.
    state_.mutexName = QStringLiteral("_QOR_LOGIN_%1").arg(state_.windowTitle);

    // One launcher per title.
    const IStartupSystem::MutexTake mutex = system_.takeMutex(state_.mutexName);
    // A second launcher ends with status 0 whether or not the first one answered.
    if (mutex.state == IStartupSystem::MutexState::HeldElsewhere) {
        const bool asked = system_.activateRunningLauncher(state_.mutexName);
        qCInfo(lcStart) << "another launcher with this title runs;"
                        << (asked ? "it was asked to come to the front" : "it did not answer");
        return 0;
    }
    // The launcher still starts when the mutex is unavailable, just without the single-instance
    // guard.
    if (mutex.state == IStartupSystem::MutexState::Unavailable)
        qCWarning(lcStart).noquote() << "cannot take the single-instance mutex:" << mutex.error;

    // A value here means the switch failed; the user is told, but start-up goes on.
    if (const std::optional<long> code = system_.fixColorDepth()) {
        qCWarning(lcStart) << "switching the display to 32 bits per pixel failed:" << *code;
        dialogs_.messageBox(texts::kColorDepthFailed.toString() + QString::number(*code),
                            state_.windowTitle, IDialogs::Icon::None, IDialogs::Buttons::Ok);
    }
    return std::nullopt;
}

void LauncherStartup::settle() {
    const QString launcherDir = withTrailingSeparator(QFileInfo(state_.exePath).absolutePath());
    // The directory is set only when it differs after normalising both sides.
    if (withTrailingSeparator(system_.currentDirectory()) != launcherDir) {
        if (system_.setCurrentDirectory(launcherDir))
            qCInfo(lcStart).noquote() << "working directory:" << system_.currentDirectory();
        else
            qCWarning(lcStart).noquote() << "cannot make" << launcherDir << "the working directory";
    }
    // Before any window exists, so that the client the launcher starts later is allowed too.
    system_.addFirewallException(QStringLiteral("QorLogin"),
                                 QDir::toNativeSeparators(state_.exePath));
}

} // namespace qor
