// The two kinds of request the retrieval makes, with the settings the launcher's clients use.
#pragma once

#include "common/flow_timeouts.h"
#include "net/http_request.h"

#include <QString>
#include <QUrl>

namespace qor {

// The edition information and the client-kind fetch: the old browser user agent, no cache,
// every event processed while it waits; a silence of `timeoutMs` ends it without an error,
// with whatever arrived.
HttpRequest editionRequest(const QUrl& url, int timeoutMs);
// The server list, on the worker thread: a plain GET that fails after `timeoutMs` of silence.
HttpRequest serverListRequest(const QUrl& url, int timeoutMs);

// The text split into lines (at CR LF, CR or LF) and joined again with CR LF after every line,
// the last one included; an empty text stays empty.
QString joinLinesWithCrLf(QStringView text);

} // namespace qor
