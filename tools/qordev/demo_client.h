// The demo game client as a client package: a zip with qorclient as both clients' executable
// ("QorVelto/GameClient.exe", "QorCoCos/CocosPc_release.exe"), the folders and files that mark a
// client directory, the client's ini file and a version record; and an update list that names
// its version, so that a first start on an empty game directory fetches and unpacks it.
// Section "demo_client" of the configuration (every key optional):
//
//   "demo_client": {"program": "/path/to/qorclient",   default: qorclient beside qordev
//                   "version": "1.0.0",                the list's FirstVer and the record's
//                   "path": "/packages/client.zip",    where the package is served
//                   "list": "/demo/update-list.json",  where its update list is served
//                   "rate_kib": 0}                     KiB/s per connection, 0: no cap
//
// The package is served by the package service (byte ranges and all), also as each Cocos
// server's package "/cocos/SUFFIX/Qorcocos.zip" (the edition's cocospc_version_url is
// "/cocos/"); a "packages" entry of a Cocos path wins, and one of the package's own path
// replaces the whole demo (no Cocos packages, no list). Without the program nothing is served
// and a line says why.
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

namespace qor::dev {

class Router;
struct DevConfig;

// Builds the package in `folder` (which must outlive the server) and adds it to the
// configuration's "packages" section, at its path and for each of `cocosSuffixes`; adds the
// route of the update list. Fails on a malformed section or when the package cannot be written.
Status addDemoClient(Router& router, DevConfig& config, const QString& folder,
                     const QStringList& cocosSuffixes);

} // namespace qor::dev
