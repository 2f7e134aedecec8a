// qorpack keygen / sign: the publisher's side of signed update lists. A launcher
// whose extension block carries the public key (update_key) takes only lists whose signature,
// published at the list's address + ".sig", verifies.
#include "command.h"

#include "update/update_list_signature.h"

#include <QFile>

#include <cstdio>

namespace qor::pack {

int keygen(const CommandLine& line) {
    if (line.args.size() != 2 || line.args[0] != u"-o")
        return line.usageError(QStringLiteral("keygen takes -o SECRET.key"));
    const QString key = newUpdateSigningKey();
    // Readable by its owner only, and never over an existing key.
    QFile file(line.args[1]);
    const QByteArray text = key.toLatin1() + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(text) != text.size() || !file.flush())
        return exitWith(
            kFailed, QStringLiteral("cannot write %1: %2").arg(line.args[1], file.errorString()));
    // The public half, for the extension block's update_key.
    std::printf("%s\n", qUtf8Printable(*updatePublicKey(key)));
    return kOk;
}

// The signature goes beside the list, as the launcher fetches it: LIST + ".sig".
int sign(const CommandLine& line) {
    if (line.args.size() != 3 || line.args[1] != u"--key")
        return line.usageError(QStringLiteral("sign takes LIST.json --key SECRET.key"));
    const Result<QByteArray> list = readFile(line.args[0]);
    if (!list)
        return exitWith(kFailed, list.error());
    const Result<QByteArray> key = readFile(line.args[2]);
    if (!key)
        return exitWith(kFailed, key.error());
    const std::optional<QByteArray> signature =
        signUpdateList(*list, QString::fromLatin1(key->trimmed()));
    if (!signature)
        return exitWith(
            kFailed, QStringLiteral("%1 is not a secret key of qorpack keygen").arg(line.args[2]));
    if (const Status written =
            writeFile(line.args[0] + kSignatureSuffix.toString(), *signature + '\n');
        !written)
        return exitWith(kFailed, written.error());
    return kOk;
}

} // namespace qor::pack
