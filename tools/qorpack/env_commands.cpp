// qorpack env decode / env encode: the client hand-off file (env.json) for support and client
// developers, under the key the launcher writes it with (the build's env_key unless --key says).
#include "command.h"

#include "codec/env_container.h"
#include "datfile/extension_block.h"

#include <QHash>
#include <QJsonDocument>

#include <cstdio>

namespace qor::pack {

namespace {

// The key of --key, or the build's built-in env_key.
Result<QByteArray> envKey(const QStringList& args) {
    const Result<QString> key = keyOption(args, LauncherExtension::defaults().envKey);
    if (!key)
        return fail(key.error());
    return key->toUtf8();
}

} // namespace

int envDecode(const CommandLine& line) {
    if (line.args.isEmpty())
        return line.usageError(QStringLiteral("env decode needs a FILE"));
    const Result<QByteArray> key = envKey(line.args.mid(1));
    if (!key)
        return line.usageError(key.error());
    const Result<QByteArray> file = readFile(line.args[0]);
    if (!file)
        return exitWith(kFailed, file.error());
    const Result<QByteArray> text = decodeEnvFile(*file, *key);
    if (!text)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(line.args[0], text.error()));
    // The text exactly as stored.
    std::fwrite(text->constData(), 1, static_cast<size_t>(text->size()), stdout);
    return kOk;
}

int envEncode(const CommandLine& line) {
    if (line.args.size() < 3 || line.args[1] != u"-o")
        return line.usageError(QStringLiteral("env encode takes FILE.json, -o and OUT"));
    const Result<QByteArray> key = envKey(line.args.mid(3));
    if (!key)
        return line.usageError(key.error());
    const Result<QByteArray> text = readFile(line.args[0]);
    if (!text)
        return exitWith(kFailed, text.error());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return exitWith(kDamaged, QStringLiteral("%1: not a JSON object%2")
                                      .arg(line.args[0], error.error != QJsonParseError::NoError
                                                             ? QStringLiteral(" (%1 at offset %2)")
                                                                   .arg(error.errorString())
                                                                   .arg(error.offset)
                                                             : QString()));
    // The bytes as given, so that a decoded file encodes back to the same file.
    if (const Status written = writeFile(line.args[2], encodeEnvFile(*text, *key)); !written)
        return exitWith(kFailed, written.error());
    return kOk;
}

} // namespace qor::pack
