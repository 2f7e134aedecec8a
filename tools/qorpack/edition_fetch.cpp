/*
 * Fetches edition information the way the launcher does, trying the record's server-list addresses
 * in order. Each address must be non-empty and a web address; the request it sends sets no-cache
 * headers, a fixed user agent and a 30-second silence limit that ends quietly. The first body the
 * model loads without error wins and its address is returned; every skipped or failed address adds
 * a reason to the final error. usesLocalServers tells callers when no address is set at all.
 */
#include "edition_fetch.h"

#include "codec/ansi_text.h"
#include "datfile/executable_structure.h"
#include "model/load_error.h"
#include "model/t_server_info.h"
#include "net/http_access.h"
#include "net/web_address.h"

namespace qor::pack {

namespace {

constexpr int kTimeoutMs = 30000;
constexpr QByteArrayView kEditionAgent =
    "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

// The edition request: no cache, and a silence of 30 seconds ends it quietly with what arrived.
HttpRequest editionRequest(const QUrl& url) {
    HttpRequest request;
    request.url = url;
    request.header("User-Agent", kEditionAgent.toByteArray());
    request.header("Cache-Control", "no-cache");
    request.header("Pragma", "no-cache");
    request.timeouts = {kTimeoutMs, kTimeoutMs};
    request.timeoutEnd = HttpTimeoutEnd::EndsQuietly;
    // The request waits on all events, so the quiet end on silence keeps whatever part of the body
    // has already arrived.
    request.wait = HttpWait::AllEvents;
    return request;
}

} // namespace

bool usesLocalServers(const ExecutableStructure& record) {
    const QString address = record.ServerListURL();
    // Only an empty address or the exact word "local" counts; any other text is treated as an
    // address.
    return address.isEmpty() || address == u"local";
}

Result<QString> fetchEdition(HttpAccess& http, const ExecutableStructure& record,
                             TServerInfo& info) {
    QStringList failures;
    for (const ExeField field :
         {ExeField::ServerListURL, ExeField::ServerListURL2, ExeField::ServerListURL3}) {
        const QString address = record.text(field);
        if (address.isEmpty()) {
            failures << QStringLiteral("%1 is empty").arg(exeFieldInfo(field).name);
            continue;
        }
        const QUrl url = webUrl(address);
        if (url.isEmpty()) {
            failures << QStringLiteral("%1: not an http or https address").arg(address);
            continue;
        }
        // HTTP error statuses are no failure here: their body is the answer like any other.
        const Result<HttpResponse> response = http.send(editionRequest(url));
        if (!response) {
            failures << QStringLiteral("%1: %2").arg(address, response.error());
            continue;
        }
        // Cleared before each load, so a load that failed on an earlier address leaves nothing
        // behind in the model.
        info.Clear();
        try {
            // The body is read as ANSI text before the model parses it as JSON.
            info.LoadModInfoFromJSONString(fromAnsi(response->body));
            return address;
        } catch (const ModelLoadError& e) {
            failures << QStringLiteral("%1: %2").arg(address, e.reason());
        }
    }
    return fail(QStringLiteral("no edition information: %1").arg(failures.join(u"; ")));
}

} // namespace qor::pack
