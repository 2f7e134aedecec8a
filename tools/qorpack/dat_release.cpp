// qorpack dat release: writes the required files of a .dat into a game directory exactly as the
// launcher's start button does, and says per entry what happened.
#include "command.h"

#include "launch/required_files_release.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace qor::pack {

// The .dat path must come first, so an option in its place is refused rather than read as the
// file. The file is parsed by readDat, then opened again so the release can read each entry's data
// from it.
int datRelease(const CommandLine& line) {
    if (line.args.isEmpty() || line.args[0].startsWith(u"--"))
        return line.usageError(QStringLiteral("dat release needs a FILE.dat"));
    const Result<QHash<QString, QString>> options = parseOptions(line.args.mid(1));
    if (!options)
        return line.usageError(options.error());
    for (auto it = options->begin(); it != options->end(); ++it)
        if (it.key() != u"game-dir" && it.key() != u"res-folder")
            return line.usageError(QStringLiteral("dat release takes no --%1").arg(it.key()));
    if (!options->contains(QStringLiteral("game-dir")))
        return line.usageError(QStringLiteral("dat release needs --game-dir DIR"));

    const QString path = line.args[0];
    int status = kOk;
    const std::optional<DatFileInfo> info = readDat(path, &status);
    if (!info)
        return status;
    QFile dat(path);
    if (!dat.open(QIODevice::ReadOnly))
        return exitWith(kFailed, QStringLiteral("cannot open %1: %2").arg(path, dat.errorString()));
    // The launcher's resource folder when no server names one.
    const RequiredFilesPlace place{
        options->value(QStringLiteral("game-dir")),
        options->value(QStringLiteral("res-folder"), QStringLiteral("QorResource"))};
    // One compact JSON line per entry on stdout, its notes on stderr prefixed by the target path.
    for (const RequiredFileOutcome& outcome : ReleaseRequiredFiles(dat, info->required, place)) {
        const QJsonObject entry{{QStringLiteral("dir"), outcome.dir},
                                {QStringLiteral("name"), outcome.name},
                                {QStringLiteral("target"), outcome.target},
                                {QStringLiteral("written"), outcome.written},
                                {QStringLiteral("reason"), outcome.reason}};
        const QByteArray text = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        for (const QString& note : outcome.notes)
            std::fprintf(stderr, "qorpack: %s: %s\n", qUtf8Printable(outcome.target),
                         qUtf8Printable(note));
    }
    // Status 0 even when entries were not written; each line's written and reason fields tell.
    return kOk;
}

} // namespace qor::pack
