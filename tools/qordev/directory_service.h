// The server directory over HTTP: the edition information (in the ANSI code page, as the
// launcher reads it), the server list with the game servers' ports, and two edition addresses
// that fail for the fall-back chain:
//   /edition          the edition information; its "srvlist" names /srvlist on the same host
//   /edition/broken   status 500 with an HTML page
//   /edition/portal   status 200 with an HTML page (a network portal's, not JSON)
//   /srvlist          the server list
#pragma once

#include <QJsonArray>

namespace qor::dev {

class Router;
struct DirectoryConfig;

// `servers` are the list's entries with the ports the game servers took.
void addDirectoryService(Router& router, const DirectoryConfig& config, QJsonArray servers,
                         qint32 gameId);

} // namespace qor::dev
