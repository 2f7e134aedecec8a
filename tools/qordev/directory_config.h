// The server directory qordev serves: the "directory" section of its configuration, or a demo
// directory when there is none.
//
//   "directory": {
//     "srvRoot": "qor.test", "cocospc": 0, "whitelist": ["203.0.113.7"],
//     "verifyURL": "",                       the edition's real-name page (default: /account)
//     "groups": [{"name": "双线推荐", "tag": 1}, {"name": "-怀旧区", "tag": 3}],
//     "servers": [{"srvname": "青云一区", "tag": 1, "srvid": "101", "mainsrvid": 1, "state": 2,
//                  "srvip": "127.0.0.1", "port": 0, "proxyport": 0, "srvcocospc": 1,
//                  "game": "ok"}],
//     "game_protocol": {"alphabet64": "...", "coder_password": "...",
//                       "handshake_key1": "...", "handshake_key2": "..."}}
//
// A server is the list's entry as written, but for "port" and "proxyport" (whole numbers; 0 is a
// free loopback port) and "game", which says how its game server behaves: "ok" (challenge on
// connect, checks the answer, welcomes a correct one and closes on a wrong one), "drop" (closes
// after the answer), "silent" (never sends the challenge), "none" (nothing listens: refused;
// qordev keeps the port bound meanwhile, so no other program takes it).
// The protocol values default to the launcher's built-in extension values.
#pragma once

#include "common/result.h"
#include "datfile/extension_block.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace qor::dev {

struct DirectoryConfig {
    QString srvRoot;
    qint32 cocospc = 0;
    QStringList whitelist;
    QJsonArray groups;
    QJsonArray servers;
    std::optional<QString> verifyUrl; // none: this backend's /account page
    LauncherExtension protocol = LauncherExtension::defaults(); // its game protocol keys

    static const QStringList& gameModes();
    // Fails on a value of the wrong type or an unknown game mode; no section (or an empty one)
    // is the demo.
    static Result<DirectoryConfig> fromJson(const QJsonValue& value);
    static DirectoryConfig demo();
};

} // namespace qor::dev
