// Reading and writing the files the commands take and make, and the shared option rules.
#include "command.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace qor::pack {

int CommandLine::usageError(const QString& reason) const {
    // simplified() folds a multi-line reason onto one line; the usage text keeps its own line
    // breaks.
    std::fprintf(stderr, "qorpack: %s\n%s\n", qUtf8Printable(reason.simplified()),
                 qUtf8Printable(usage));
    return kUsage;
}

int exitWith(int status, const QString& reason) {
    std::fprintf(stderr, "qorpack: %s\n", qUtf8Printable(reason.simplified()));
    return status;
}

Result<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// QSaveFile writes elsewhere and replaces the target only on commit, so on any failure the old
// file stays as it was.
Status writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return {};
    return fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
}

// Reads the arguments two at a time. A lone "--" or a word without "--" fails, as does a name
// given twice. ["--dat","a.dat","--home"] fails with "--home needs a value"; values are not
// checked, so "--dat --home" takes "--home" as the value.
Result<QHash<QString, QString>> parseOptions(const QStringList& args) {
    QHash<QString, QString> options;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (!args[i].startsWith(u"--") || args[i].size() == 2)
            return fail(QStringLiteral("unexpected \"%1\"").arg(args[i]));
        const QString name = args[i].sliced(2);
        if (i + 1 >= args.size())
            return fail(QStringLiteral("--%1 needs a value").arg(name));
        if (options.contains(name))
            return fail(QStringLiteral("--%1 is given twice").arg(name));
        options.insert(name, args[i + 1]);
    }
    return options;
}

QByteArray jsonText(const QString& text) {
    // Serializes a one-element array and strips the brackets: a"b becomes "a\"b" with Qt's
    // escaping.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Anything but --key is an error; without --key the fallback is returned.
Result<QString> keyOption(const QStringList& args, const QString& fallback) {
    const Result<QHash<QString, QString>> options = parseOptions(args);
    if (!options)
        return fail(options.error());
    for (auto it = options->begin(); it != options->end(); ++it)
        if (it.key() != u"key")
            return fail(QStringLiteral("unknown option --%1").arg(it.key()));
    return options->value(QStringLiteral("key"), fallback);
}

// Prints the reason itself; status becomes 1 when the file cannot be opened and 2 when readDatFile
// refuses it.
std::optional<DatFileInfo> readDat(const QString& path, int* status) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *status =
            exitWith(kFailed, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    Result<DatFileInfo> info = readDatFile(file);
    if (!info) {
        *status = exitWith(kDamaged, QStringLiteral("%1: %2").arg(path, info.error()));
        return std::nullopt;
    }
    return std::move(*info);
}

} // namespace qor::pack
