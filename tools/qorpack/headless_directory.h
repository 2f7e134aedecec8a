// The launcher's server directory without a window, for the check commands: the retrieval and
// the probe of base/directory wired as the launcher wires them, with the documents loaded into
// a model of their own (no settings file, no launcher state).
#pragma once

#include "common/message_type.h"
#include "common/result.h"
#include "datfile/dat_file.h"

#include <QStringList>

#include <memory>

namespace qor {
class ExecutableStructure;
struct DirectoryState;
class TQorGameSdk;
class TServerInfo;
class TServerItem;
class Whitelist;
} // namespace qor

namespace qor::pack {

// How a probe ended.
struct ProbeOutcome {
    QString host; // the address looked up for the connection (the protected one when given)
    QString ip;   // the address connected to
    qint32 port = 0;
    bool connected = false; // still connected when the wait ended
    bool answered = false;  // the challenge was answered
    QString status;         // what the launcher's status line shows
};

class HeadlessDirectory {
public:
    explicit HeadlessDirectory(const DatFileInfo& dat);
    ~HeadlessDirectory();
    HeadlessDirectory(const HeadlessDirectory&) = delete;
    HeadlessDirectory& operator=(const HeadlessDirectory&) = delete;

    // The record names no edition address: the launcher uses its local test servers.
    bool usesLocalServers() const;
    // The edition information as the launcher fetches it, which also makes the account client;
    // fails with every address's reason when none gives one. The server list download it
    // starts is left running.
    Status retrieveEdition();
    // The edition information and then the server list, as the launcher loads them.
    Status retrieve();
    // Probes the server as a click on its tree row does and waits for the server's first
    // message after the answer, the end of the connection, or `waitMs`.
    ProbeOutcome probe(TServerItem& server, int waitMs);

    TServerInfo& info();
    const Whitelist& whitelist() const;
    // The account service client the edition information made; none before.
    TQorGameSdk* accountClient();
    // Where the edition information puts the account client, for the sign-in.
    std::unique_ptr<TQorGameSdk>& accountClientHolder();
    // The process copy of the configuration record: the .dat's, with the edition's game id.
    const ExecutableStructure& processRecord() const;
    // The directory's values: the selected game server once a probe connected, the Cocos client
    // mode.
    const DirectoryState& state() const;
    // Every status line the launcher would have shown, in order.
    const QStringList& statusLines() const;
    // The kind of each of those lines.
    const QList<TMessageType>& statusTypes() const;

private:
    struct Rig;
    std::unique_ptr<Rig> rig_;
};

} // namespace qor::pack
