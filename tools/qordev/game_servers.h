// qordev's game servers: one listener on 127.0.0.1 for every game port and proxy port of the
// directory, on a thread of their own. Each sends the challenge when a client connects, checks
// the answer with the same keys as the launcher and records the outcome in the request log.
#pragma once

#include "common/result.h"

#include <QJsonArray>

#include <memory>

class QThread;

namespace qor::dev {

class RequestLog;
struct DirectoryConfig;

class GameServers {
public:
    explicit GameServers(RequestLog& log);
    // Closes every listener and connection and ends the thread.
    ~GameServers();
    GameServers(const GameServers&) = delete;
    GameServers& operator=(const GameServers&) = delete;

    // Listens for every server whose game mode is not "none"; returns the directory's servers
    // with their ports as the list gives them (texts, 0 replaced by the port taken). Fails when
    // a port cannot be listened on or the protocol values are unusable.
    Result<QJsonArray> start(const DirectoryConfig& config);

private:
    struct Host;
    RequestLog& log_;
    std::unique_ptr<QThread> thread_;
    Host* host_ = nullptr; // lives on the thread
};

} // namespace qor::dev
