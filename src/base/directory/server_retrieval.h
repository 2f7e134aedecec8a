// Retrieval of the server information: the edition information from the first of the
// record's three addresses that gives one (or the local test servers), the account service
// client it makes, the server list on a worker thread handed back to the window thread, and
// the client-kind fetch.
#pragma once

#include "common/result.h"
#include "directory/retrieval_requests.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class QTimer;

namespace qor {

class ExecutableStructure;
class HttpAccess;
class IRetrievalHost;
class IStatusLine;
class ServerBrowser;
class TQorGameSdk;
class TServerInfo;
struct DirectoryState;
struct LauncherExtension;

class ServerRetrieval {
public:
    // The state the retrieval reads and sets.
    struct Parts {
        DirectoryState& state;
        TServerInfo& info;
        ExecutableStructure& record; // the process copy of the configuration record
        // Made by the edition information; lives for the process.
        std::unique_ptr<TQorGameSdk>& accountClient;
        const LauncherExtension& extension;
    };
    struct Ports {
        IStatusLine& status;
        IRetrievalHost& host;
        ServerBrowser& browser;
    };

    // `http` is the window thread's access point; `connectNodeTimer` is started (one shot,
    // 100 ms) once each server list download has ended, whatever its outcome. The requests
    // and the account service client it makes take their limits from `timeouts`.
    ServerRetrieval(Parts parts, Ports ports, HttpAccess& http, QTimer& connectNodeTimer,
                    FlowTimeouts timeouts = {});
    // Stops a running server list download and waits for its worker.
    ~ServerRetrieval();
    ServerRetrieval(const ServerRetrieval&) = delete;
    ServerRetrieval& operator=(const ServerRetrieval&) = delete;

    // The fall-back sequence (or the local test servers); true when an edition information
    // naming a server list was loaded, or the local test servers were set up.
    bool CheckServerInfo();
    // Starts the server list download on a worker thread and returns at once; nothing for an
    // empty address. The text is handed to IRetrievalHost::ApplyServerDefaults on the window
    // thread.
    void DownLoadSrvList(const QString& address);
    // The edition information's handler: clears and fills the model, sets the client mode
    // flag, keeps the game id in the record, makes the account service client and starts the
    // server list download. Raises ModelLoadError when the text is no edition information.
    void ApplyModInfo(const QString& text);
    // Asks the address which client kind the edition uses; false (the flag unchanged) when no
    // JSON object came back.
    bool FetchClientKind(const QString& address);

    // Why each address of the last CheckServerInfo gave no edition information.
    const QStringList& editionFailures() const { return editionFailures_; }
    // For tools and tests: runs on the window thread when a server list download has ended,
    // with the failure when the list was not fetched or not loaded.
    std::function<void(const Status& outcome)> onServerListHandled;
    // A server list download is under way.
    bool downloading() const;

private:
    Status fetchEdition(const QString& address);
    void listArrived(const Result<QString>& text);
    void stopWorker();

    Parts parts_;
    Ports ports_;
    HttpAccess& http_;
    QTimer& connectNodeTimer_;
    FlowTimeouts timeouts_;
    QStringList editionFailures_;
    QPointer<QThread> worker_;
    quint64 download_ = 0; // the number of the latest server list download
    QObject context_;      // receives the worker's hand-over; gone with the retrieval
};

} // namespace qor
