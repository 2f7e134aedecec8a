// The extension block: the ExtraSize bytes after the skin block carry, encrypted with the
// configuration cipher, a JSON object of per-publisher values. A block that is not ours
// (absent, damaged or written by someone else) means the built-in defaults.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class QIODevice;

namespace qor {

class ExecutableStructure;

struct LauncherExtension {
    QString account_base;   // base address of the account service
    QString ip_page;        // the page that tells the player's public address
    QString pay_api;        // payment endpoint written to the client hand-off file
    QString sdk_domain;     // statistics domain written to the client hand-off file
    QString resource_ip;    // the fixed resource-server address of every server
    QString alphabet64;     // the game protocol's 64-character text alphabet
    QString coder_password; // the message coder's initial password
    QString handshake_key1; // the challenge keys
    QString handshake_key2;
    QJsonObject stored; // the block as read, unknown keys included

    // Loopback development values; nothing secret.
    static LauncherExtension defaults();
    // Known keys with text values override the defaults; other values are ignored.
    static LauncherExtension fromJson(const QJsonObject& object);
};

namespace extension {

// Encrypted form of a JSON object (publisher side).
QByteArray encode(const QJsonObject& object);
// The object, or nothing when the bytes are not an extension block of ours.
std::optional<QJsonObject> decode(QByteArrayView block);
// Reads the block that the record places after the skin block of an open .dat file.
std::optional<QJsonObject> read(QIODevice& dat, const ExecutableStructure& record);

} // namespace extension
} // namespace qor
