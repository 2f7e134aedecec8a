// qorpack: the publisher's tool for .dat files and skins, and for checking their services.
#include "command.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

struct Command {
    const char* words;
    const char* usage;
    std::function<int(const QStringList&)> run;
};

const Command kCommands[] = {
    {"dat build", "SPEC.json -o OUT.dat", qorpack::datBuild},
    {"dat show", "FILE.dat", qorpack::datShow},
    {"check edition", "--dat FILE.dat", qorpack::checkEdition},
    {"check account",
     "CALL --dat FILE.dat [--user U --password P | --phone N [--code C] | --name N --idcard I "
     "[--token T]]",
     qorpack::checkAccount},
    {"check ip", "--dat FILE.dat", qorpack::checkIp},
    {"form compile", "TEXT -o BIN", qorpack::formCompile},
    {"form print", "BIN", qorpack::formPrint},
    {"skin extract", "FILE.dat -o DIR", qorpack::skinExtract},
};

int usage() {
    std::fputs("usage:\n", stderr);
    for (const Command& command : kCommands)
        std::fprintf(stderr, "  qorpack %s %s\n", command.words, command.usage);
    return qorpack::kUsage;
}

} // namespace

namespace qorpack {

int fail(int status, const QString& reason) {
    std::fprintf(stderr, "qorpack: %s\n", qPrintable(reason.simplified()));
    return status;
}

std::optional<qor::DatFileInfo> readDat(const QString& path, int* status) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *status = fail(kFailed, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString error;
    std::optional<qor::DatFileInfo> info = qor::inspectDat(file, &error);
    if (!info)
        *status = fail(kDamaged, QStringLiteral("%1: %2").arg(path, error));
    return info;
}

} // namespace qorpack

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const Command& command : kCommands) {
        const QStringList words = QString::fromLatin1(command.words).split(u' ');
        if (args.size() >= words.size() && args.first(words.size()) == words)
            return command.run(args.mid(words.size()));
    }
    return usage();
}
