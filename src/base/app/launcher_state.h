// The process-wide values of the launcher, in one object passed by reference.
#pragma once

#include "datfile/dat_layout.h"
#include "datfile/executable_structure.h"
#include "datfile/extension_block.h"

#include <QString>

#include <functional>
#include <optional>

namespace qor {

class LauncherState {
public:
    QString exePath; // the launcher's own executable
    QString datPath; // its companion .dat file

    // The .dat form decided by the first configuration read of the process.
    std::optional<ExeForm> exeForm;
    // The process copy of the configuration record, with the two server ids that follow it.
    ExecutableStructure exeInfo;
    qint32 selectedServerId = 0;
    qint32 mainServerId = 0;
    LauncherExtension extension = LauncherExtension::defaults();

    // Home directory with a trailing separator: empty until the main window exists.
    QString uHomePath;
    QString windowTitle;
    QString mutexName;

    // The launcher must end: the first reason is kept (and logged once); `onTermination`, when
    // set, ends the message loop.
    void requestTermination(const QString& reason);
    bool terminationRequested() const { return !terminationReason_.isNull(); }
    const QString& terminationReason() const { return terminationReason_; }
    std::function<void()> onTermination;

private:
    QString terminationReason_;
};

} // namespace qor
