// The process-wide values of the launcher, in one object passed by reference.
#pragma once

#include "datfile/dat_layout.h"
#include "datfile/executable_structure.h"
#include "datfile/extension_block.h"

#include <QString>
#include <QStringList>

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

    // From the edition information, for the client hand-off file: the sub-edition id and the
    // small logo.
    QString subModID;
    QString logoMiniUrl;
    QString logoMiniName;
    // From the server list's "custom" object, for the client hand-off file.
    QString copyright1_pc;
    QString copyright2_pc;
    qint32 agetipsVisible = 0;
    QString agetipsClickTips;

    // The addresses that may see servers in state 5 and enter servers in maintenance. Entries
    // are trimmed; the list only grows.
    const QStringList& whitelist() const { return whitelist_; }
    void addToWhitelist(const QString& address) { whitelist_.append(address.trimmed()); }
    // An empty address (unknown) is never white-listed.
    bool isWhitelisted(const QString& address) const {
        return !address.isEmpty() && whitelist_.contains(address);
    }

    // The launcher must end: the first reason is kept (and logged once); `onTermination`, when
    // set, ends the message loop.
    void requestTermination(const QString& reason);
    bool terminationRequested() const { return !terminationReason_.isNull(); }
    const QString& terminationReason() const { return terminationReason_; }
    std::function<void()> onTermination;

private:
    QString terminationReason_;
    QStringList whitelist_;
};

} // namespace qor
