// qorpack check exe: the version-resource texts of a program as the launcher reads them, so that
// a publisher can check their launcher and client before shipping them.
#include "command.h"

#include "launch/pe_version.h"

#include <QFile>

#include <cstdio>

namespace qor::pack {

int checkExe(const CommandLine& line) {
    if (line.args.size() != 1 || line.args[0].startsWith(u"--"))
        return line.usageError(QStringLiteral("check exe takes one FILE"));
    const QString path = line.args[0];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return exitWith(kFailed,
                        QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const Result<PeVersionTexts> texts = readPeVersionTexts(file);
    if (!texts)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(path, texts.error()));
    const QByteArray out = "{\"FileDescription\": " + jsonText(texts->FileDescription) +
                           ", \"FileVersion\": " + jsonText(texts->FileVersion) + "}\n";
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return kOk;
}

} // namespace qor::pack
