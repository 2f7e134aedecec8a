/*
 * Provides the start-up system calls over the platform layer and Qt. takeMutex keeps the
 * NamedMutex in mutex_, so the name stays held as long as this object lives.
 * activateRunningLauncher reaches an earlier launcher through a local channel whose name
 * channelName derives from the same mutex name. The remaining methods pass straight through to
 * QDir, Qt's platform name and the platform's colour-depth and firewall calls.
 */
#include "startup_system.h"

#include "app/instance_channel.h"
#include "common/flow_timeouts.h"
#include "platform.h"

#include <QDir>
#include <QGuiApplication>

namespace qor {

StartupSystem::StartupSystem() = default;
StartupSystem::~StartupSystem() = default;

// Each call replaces mutex_, dropping any earlier NamedMutex. An existing mutex is checked before
// ownership, and only when neither holds does the result carry the platform's error text.
IStartupSystem::MutexTake StartupSystem::takeMutex(const QString& name) {
    mutex_ = std::make_unique<platform::NamedMutex>(name.toStdString());
    if (mutex_->alreadyExists())
        return {MutexState::HeldElsewhere, QString()};
    if (mutex_->held())
        return {MutexState::Held, QString()};
    return {MutexState::Unavailable, QString::fromStdString(mutex_->error())};
}

bool StartupSystem::activateRunningLauncher(const QString& mutexName) {
    return InstanceChannel::requestActivation(channelName(mutexName), FlowTimeouts().activation);
}

// Only a failed fix is reported, as the platform's code; any other outcome gives nothing.
std::optional<long> StartupSystem::fixColorDepth() {
    const platform::ColorDepthFix fix = platform::fixColorDepth();
    if (fix.outcome == platform::ColorDepthFix::Outcome::Failed)
        return fix.code;
    return std::nullopt;
}

QString StartupSystem::currentDirectory() const {
    return QDir::currentPath();
}

bool StartupSystem::setCurrentDirectory(const QString& path) {
    return QDir::setCurrent(path);
}

void StartupSystem::addFirewallException(const QString& name, const QString& path) {
    platform::addFirewallException(name.toStdString(), path.toStdString());
}

bool StartupSystem::canShowMessages() const {
    // Nobody could see or close a box on these platforms.
    const QString platformName = QGuiApplication::platformName();
    return platformName != u"offscreen" && platformName != u"minimal";
}

// Static, so both the launcher that listens and a second start that activates it compute the same
// name from the mutex name.
QString StartupSystem::channelName(const QString& mutexName) {
    return QString::fromStdString(platform::instanceChannelName(mutexName.toStdString()));
}

} // namespace qor
