// The extension block: the ExtraSize bytes after the skin block carry, encrypted with the
// configuration cipher, a JSON object of per-publisher values. A block that is not ours
// (absent, damaged or written by someone else) means the built-in values, which are build
// options (QOR_DEFAULT_* in the CMake cache).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class QIODevice;

namespace qor {

class ExecutableStructure;

// The block's keys are named in the comments; the fields are ours.
struct LauncherExtension {
    QString updateKey;     // "update_key": base64 public key that signs update lists; empty: none
    QString accountBase;   // "account_base": base address of the account service
    QString ipPage;        // "ip_page": the page that tells the player's public address
    QString payApi;        // "pay_api": payment endpoint written to the client hand-off file
    QString sdkDomain;     // "sdk_domain": statistics domain written to the client hand-off file
    QString resourceIp;    // "resource_ip": the fixed resource-server address of every server
    QString alphabet64;    // "alphabet64": the game protocol's 64-character text alphabet
    QString coderPassword; // "coder_password": the message coder's initial password
    QString handshakeKey1; // "handshake_key1", "handshake_key2": the challenge keys
    QString handshakeKey2;
    QString envKey;   // "env_key": the key of the client hand-off file (env.json)
    QString storeKey; // "store_key": the key of the remembered-account store
    // "download_connections": a whole number, the most connections one download may use (1: no
    // segments); its default is no build option.
    int downloadConnections = kDefaultConnections;
    QJsonObject stored; // the block as read, unknown keys included

    static constexpr int kDefaultConnections = 8;
    static constexpr int kMinConnections = 1;
    static constexpr int kMaxConnections = 32;

    // The built-in values of this build.
    static LauncherExtension defaults();
    // Known keys with text values override the built-in values; other values are ignored.
    // "download_connections" outside kMinConnections..kMaxConnections, or no whole number,
    // keeps the default with a log line.
    static LauncherExtension fromJson(const QJsonObject& object);
    // The block's text keys, in the order above.
    static const QStringList& keys();
};

// Encrypted form of a JSON object (publisher side).
QByteArray encodeExtensionBlock(const QJsonObject& object);
// Encrypted form of any text as the block's JSON, well-formed or not.
QByteArray encodeExtensionText(QByteArrayView json);
// The object, or nothing when the bytes are not an extension block of ours.
std::optional<QJsonObject> decodeExtensionBlock(QByteArrayView block);
// Reads the block that the record places after the skin block of an open .dat file.
std::optional<QJsonObject> readExtensionBlock(QIODevice& dat, const ExecutableStructure& record);

} // namespace qor
