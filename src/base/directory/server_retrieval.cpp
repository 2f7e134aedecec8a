/*
 * Gets the server information for the directory: the edition information is fetched synchronously
 * from the record's addresses in turn, or the local test servers are set up when the record names
 * none. Loading an edition clears and refills the model, keeps the game id in the record, replaces
 * the account service client and starts the server list download. The download runs on its own
 * thread with its own HTTP access and hands its text back through a queued call on context_, where
 * a download number drops any hand-over that a newer download replaced. Whatever the download's
 * outcome, the connect-node timer is started and onServerListHandled runs.
 */
#include "directory/server_retrieval.h"

#include "account/qor_game_sdk.h"
#include "codec/ansi_text.h"
#include "common/status_line.h"
#include "common/texts.h"
#include "datfile/executable_structure.h"
#include "datfile/extension_block.h"
#include "directory/directory_log.h"
#include "directory/directory_state.h"
#include "directory/retrieval_host.h"
#include "directory/server_browser.h"
#include "model/json_access.h"
#include "model/load_error.h"
#include "model/t_server_info.h"
#include "net/http_access.h"
#include "net/web_address.h"

#include <QThread>
#include <QTimer>

namespace qor {

namespace {

// The record keeps the game id as ANSI text of at most 20 bytes: the text is cut at a
// character boundary, and a character without an ANSI form becomes "?" as it would on Windows.
QString gameIdForRecord(const QString& gameId) {
    // Example: with 19 bytes used, a character whose ANSI form takes 2 bytes would make 21, so the
    // loop stops and keeps 19 bytes rather than split the character.
    constexpr qsizetype kCapacity = 20;
    QString kept;
    qsizetype used = 0;
    for (qsizetype i = 0; i < gameId.size();) {
        // A surrogate pair is encoded as one character; a high surrogate at the very end is taken
        // alone.
        const qsizetype length = gameId[i].isHighSurrogate() && i + 1 < gameId.size() ? 2 : 1;
        const QByteArray bytes = toAnsi(QStringView(gameId).sliced(i, length));
        if (used + bytes.size() > kCapacity)
            break;
        used += bytes.size();
        // The kept text is decoded back from the ANSI bytes, which is how a character without an
        // ANSI form ends up as "?" in the result.
        kept += fromAnsi(bytes);
        i += length;
    }
    return kept;
}

// The three servers of a .dat that names no edition address.
void addLocalServers(TServerInfo& info) {
    info.SetResFolder(QStringLiteral("QorResource\\"));
    // All three share the local group name; each gets port 7000 and image index 1.
    for (const char* host : {"127.0.0.1", "192.168.0.1", "192.168.1.1"}) {
        TServerItem& server = *info.ServerList().Add();
        server.FGroupName = texts::kLocalGroup.toString();
        server.FDisplayName =
            QStringLiteral("%1(%2:7000)").arg(texts::kLocalGroup, QLatin1StringView(host));
        server.FHost = QLatin1StringView(host);
        server.FPort = 7000;
        // No proxy port, as for a listed server without one: the probe connects to port 7000.
        server.FProxyport = -1;
        server.SetImageIndex(1);
    }
}

} // namespace

ServerRetrieval::ServerRetrieval(Parts parts, Ports ports, HttpAccess& http,
                                 QTimer& connectNodeTimer, FlowTimeouts timeouts)
    : parts_(parts), ports_(ports), http_(http), connectNodeTimer_(connectNodeTimer),
      timeouts_(timeouts) {}

// Waiting here keeps the worker from running on after the retrieval; a hand-over it already queued
// on context_ goes away with context_.
ServerRetrieval::~ServerRetrieval() {
    stopWorker();
}

bool ServerRetrieval::CheckServerInfo() {
    // Cleared first, so editionFailures() only describes this call.
    editionFailures_.clear();
    const ExecutableStructure record = ports_.host.ReadExeInfo();
    const QString main = record.ServerListURL();
    // The text "local" is treated like an empty address: no request is made and the call succeeds
    // at once.
    if (main.isEmpty() || main == u"local") {
        qCInfo(lcDirectory) << "no edition address: the local test servers";
        addLocalServers(parts_.info);
        ports_.host.LoadSettings();
        ports_.browser.ShowServerList();
        return true;
    }

    const ExeField fields[] = {ExeField::ServerListURL, ExeField::ServerListURL2,
                               ExeField::ServerListURL3};
    bool loaded = false;
    // Tries the three addresses in order and stops at the first that loads; an empty address only
    // records a failure and moves on.
    for (int i = 0; i < 3 && !loaded; ++i) {
        // The status line reports the previous address as failed before the second and third
        // tries, whether that address failed or was empty.
        if (i == 1)
            ports_.status.Print(mtNormal, texts::kMainListFailed.toString());
        else if (i == 2)
            ports_.status.Print(mtNormal, texts::kBackup1ListFailed.toString());
        const QString address = record.text(fields[i]);
        const QString name = QLatin1StringView(exeFieldInfo(fields[i]).name);
        if (address.isEmpty()) {
            editionFailures_ << QStringLiteral("%1 is empty").arg(name);
            continue;
        }
        if (const Status fetched = fetchEdition(address); !fetched) {
            editionFailures_ << QStringLiteral("%1 %2: %3").arg(name, address, fetched.error());
            qCWarning(lcDirectory).noquote() << "edition information" << editionFailures_.last();
        } else {
            qCInfo(lcDirectory).noquote() << "edition information from" << address;
            loaded = true;
        }
    }
    if (!loaded)
        ports_.status.Print(mtNormal, texts::kNoListReached.toString());

    // The result rests on the model, not on `loaded`: an edition that loaded but names no server
    // list gives false, with an error in the status line.
    if (parts_.info.Modinfo().GetServerLstUrl().isEmpty()) {
        ports_.status.Print(mtError, texts::kLauncherListFailed.toString());
        return false;
    }
    ports_.status.Print(mtNormal, texts::kLauncherListDone.toString());
    return true;
}

// An answer counts only when it can be edition information: a 2xx status and a JSON object.
// Anything else (an error page, a portal's HTML, a silence) moves on to the next address.
Status ServerRetrieval::fetchEdition(const QString& address) {
    // webUrl gives an empty URL for anything but http or https, so no request is made for it.
    const QUrl url = webUrl(address);
    if (url.isEmpty())
        return fail(QStringLiteral("not an http or https address"));
    const Result<HttpResponse> response =
        http_.send(editionRequest(url, timeouts_.retrieval.edition));
    if (!response)
        return fail(response.error());
    if (!response->isSuccess())
        return fail(response->status == 0
                        ? QStringLiteral("no answer within %1 ms").arg(timeouts_.retrieval.edition)
                        : QStringLiteral("HTTP status %1").arg(response->status));
    const QString text = fromAnsi(response->body);
    // Checking for a JSON object before ApplyModInfo keeps a portal page or an empty answer from
    // reaching it, since ApplyModInfo clears the model first.
    if (!json::parseObject(text))
        return fail(response->body.isEmpty() ? QStringLiteral("the answer is empty")
                                             : QStringLiteral("the answer is not a JSON object"));
    // A ModelLoadError from loading becomes this address's failure, so the loop tries the next
    // address instead of the error propagating.
    try {
        ApplyModInfo(text);
    } catch (const ModelLoadError& e) {
        return fail(e.reason());
    }
    return {};
}

void ServerRetrieval::ApplyModInfo(const QString& text) {
    TServerInfo& info = parts_.info;
    // Cleared before loading, so the model holds only this edition.
    info.Clear();
    ports_.host.loadEdition(info, text);
    // The client mode is on only when cocospc is exactly 1; any other value turns it off.
    parts_.state.cocosClientMode = info.Modinfo().cocospc == 1;

    ExecutableStructure& record = parts_.record;
    const QString gameId = gameIdForRecord(info.Modinfo().GetGameID());
    // A game id the record cannot keep is only logged; the account client below is still made with
    // the cut id.
    if (const Status kept = record.setText(ExeField::GameId, gameId); !kept)
        qCWarning(lcDirectory).noquote() << "game id not kept:" << kept.error();
    // Each loaded edition replaces the account service client; assigning the unique_ptr destroys
    // the previous one.
    parts_.accountClient =
        std::make_unique<TQorGameSdk>(http_, record.appid(), record.AppKey(), json::toInt(gameId),
                                      record.Promoter(), parts_.extension, timeouts_.account);

    const QString listAddress = info.Modinfo().GetServerLstUrl();
    // Without a list address no download starts, and CheckServerInfo then returns false.
    if (listAddress.isEmpty()) {
        qCWarning(lcDirectory) << "the edition information names no server list";
        return;
    }
    DownLoadSrvList(listAddress);
}

void ServerRetrieval::DownLoadSrvList(const QString& address) {
    if (address.isEmpty())
        return;
    // Stopping and waiting for the previous worker first means at most one download thread runs at
    // a time.
    stopWorker();
    const QUrl url = webUrl(address);
    const int timeout = timeouts_.retrieval.serverList;
    QObject* receiver = &context_;
    // Each download takes a new number; the hand-over below compares it with download_, so a
    // result that a stopped worker already queued is dropped.
    const quint64 download = ++download_;
    // Runs off the window thread, so it makes its own HttpAccess instead of using http_, which
    // belongs to the window thread.
    worker_ = QThread::create([this, url, address, timeout, receiver, download] {
        Result<QString> text = [&]() -> Result<QString> {
            if (url.isEmpty())
                return fail(QStringLiteral("not an http or https address"));
            HttpAccess http;
            const Result<HttpResponse> response = http.send(serverListRequest(url, timeout));
            if (!response)
                return fail(response.error());
            if (!response->isSuccess())
                return fail(QStringLiteral("HTTP status %1").arg(response->status));
            return joinLinesWithCrLf(response->text());
        }();
        // A failure is prefixed with the address, so the log tells which list failed.
        if (!text)
            text = fail(QStringLiteral("%1: %2").arg(address, text.error()));
        // Queued on context_, so listArrived runs on the window thread, where download_ and the
        // model are read and set.
        QMetaObject::invokeMethod(
            receiver,
            [this, text = std::move(text), download] {
                // A download that a newer one replaced hands over nothing.
                if (download == download_)
                    listArrived(text);
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself once finished; worker_ is a QPointer and reads null afterwards,
    // which downloading() and stopWorker rely on.
    QObject::connect(worker_, &QThread::finished, worker_, &QObject::deleteLater);
    worker_->start();
    ports_.status.Print(mtNormal, texts::kListRequestStarted.toString());
}

void ServerRetrieval::listArrived(const Result<QString>& text) {
    // A default Status is success; it becomes a failure only when the text did not arrive or could
    // not be applied.
    Status outcome;
    if (!text) {
        outcome = fail(text.error());
    } else {
        try {
            ports_.host.ApplyServerDefaults(*text);
            ports_.status.Print(mtNormal, texts::kListReceived.toString());
        } catch (const ModelLoadError& e) {
            outcome = fail(e.reason());
        } catch (const std::exception& e) {
            // Any other std::exception from applying the list is caught too, so it cannot leave
            // the queued call on the event loop.
            outcome = fail(QString::fromLocal8Bit(e.what()));
        }
    }
    if (!outcome)
        qCWarning(lcDirectory).noquote() << "server list:" << outcome.error();
    else
        qCInfo(lcDirectory) << "server list loaded";
    // The selected server is probed in every case, with the list the browser shows.
    connectNodeTimer_.setSingleShot(true);
    // Starting a single-shot timer that is already running restarts it, so two lists that arrive
    // close together still lead to one probe.
    connectNodeTimer_.start(ServerBrowser::kConnectNodeDelayMs);
    if (onServerListHandled)
        onServerListHandled(outcome);
}

bool ServerRetrieval::downloading() const {
    // False once the thread has finished, and also after it deleted itself, since worker_ then
    // reads null.
    return worker_ && worker_->isRunning();
}

void ServerRetrieval::stopWorker() {
    if (!worker_)
        return;
    // Ends the worker's waits: its request fails at once and it hands over that failure.
    worker_->quit();
    // Blocks the calling thread until the worker's run has ended.
    worker_->wait();
}

// Runs synchronously on the window thread's HTTP access with the edition timeout.
bool ServerRetrieval::FetchClientKind(const QString& address) {
    if (address.isEmpty())
        return false;
    const QUrl url = webUrl(address);
    if (url.isEmpty())
        return false;
    const Result<HttpResponse> response =
        http_.send(editionRequest(url, timeouts_.retrieval.edition));
    if (!response)
        return false;
    // An error status is not treated apart: its body is read like any other.
    const std::optional<QJsonObject> object = json::parseObject(fromAnsi(response->body));
    if (!object)
        return false;
    // Only cocospc exactly 1 turns the client mode on; any other value turns it off.
    parts_.state.cocosClientMode = json::integer(*object, u"cocospc") == 1;
    return true;
}

} // namespace qor
