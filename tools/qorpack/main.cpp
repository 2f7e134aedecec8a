// qorpack: the publisher's tool for .dat files and skins, and for checking their services.
#include "command.h"

#include "platform.h"

#include <QCoreApplication>

#include <cstdio>

using namespace qor::pack;

namespace {

// words are matched against the leading arguments and split on single spaces; run receives only
// the arguments after them.
struct Command {
    const char* words;
    // Continuation lines begin with "\n" followed by seven spaces; usages rewrites exactly that
    // sequence.
    const char* usage; // the arguments after the words; further lines explain them
    int (*run)(const CommandLine&);
};

// run takes the first entry whose words match. No entry's words are a prefix of another's, so the
// order matters only for how the usage listing is ordered.
const Command kCommands[] = {
    {"dat build", "SPEC.json -o OUT.dat", datBuild},
    {"dat show", "FILE.dat", datShow},
    {"dat release", "FILE.dat --game-dir DIR [--res-folder NAME]", datRelease},
    {"check edition", "--dat FILE.dat", checkEdition},
    {"check account",
     "CALL --dat FILE.dat [--user U --password P | --phone N [--code C] | --name N --idcard I "
     "[--token T]]\n"
     "       CALL: login, sendsms, phonereg, phonelogin, identification",
     checkAccount},
    {"check ip", "--dat FILE.dat", checkIp},
    {"check update",
     "--dat FILE.dat [--launcher-dir DIR] [--home DIR]\n"
     "       --home: installs the system and background files into DIR as the launcher would",
     checkUpdate},
    {"check server", "--dat FILE.dat --srvid ID", checkServer},
    {"check exe", "FILE", checkExe},
    {"check signin",
     "--dat FILE.dat --user U --password P [--subaccount N] [--realname NAME --idcard ID]\n"
     "       N: the small_id of the sub-account to choose",
     checkSignin},
    {"check start",
     "--dat FILE.dat --game-dir DIR --user U --password P [--srvid ID] [--subaccount N]\n"
     "       [--realname NAME --idcard ID] [--launch]\n"
     "       runs the whole start chain; prints one JSON event per line, the result last",
     checkStart},
    {"check download",
     "URL -o FILE [--limit BYTES_PER_SECOND] [--connections N]\n"
     "       continues a partial FILE as the launcher would; prints\n"
     "       {bytes, md5, transfers, resumed, status, reason, connections, fetched}",
     checkDownload},
    {"check repair",
     "--dat FILE.dat --game-dir DIR\n"
     "       checks the installed client against the full package's directory and fetches\n"
     "       only what is damaged; prints one JSON line per entry, the result last",
     checkRepair},
    {"form compile", "TEXT -o BIN", formCompile},
    {"form print", "BIN", formPrint},
    {"skin extract", "FILE.dat -o DIR", skinExtract},
    {"env decode", "FILE [--key KEY]", envDecode},
    {"env encode", "FILE.json -o OUT [--key KEY]", envEncode},
    {"keygen", "-o SECRET.key\n       writes a new secret key; prints the public key (update_key)",
     keygen},
    {"sign", "LIST.json --key SECRET.key\n       writes LIST.json.sig", sign},
    {"store decode", "FILE.ini [--key KEY]", storeDecode},
    {"store encode", "STORE.json [--key KEY]", storeEncode},
    {"patch build",
     "OLD_DIR NEW_DIR -o PATCH.zip\n"
     "       the files of NEW_DIR that are new or changed against OLD_DIR; prints one JSON\n"
     "       line per file {path, bytes, reason}, then a summary",
     patchBuild},
    {"patch check",
     "PATCH.zip --client DIR\n"
     "       what installing the patch into DIR would change; prints one JSON line per entry\n"
     "       {path, bytes, change}, then a summary",
     patchCheck},
};

// The text shown for a single command, with continuation lines kept as they are written in the
// table.
QString usageOf(const Command& command) {
    return QStringLiteral("usage: qorpack %1 %2")
        .arg(QLatin1StringView(command.words), QString::fromUtf8(command.usage));
}

// Every command's usage whose words start with `prefix`.
QString usages(const QStringList& prefix = {}) {
    QString text = QStringLiteral("usage:");
    for (const Command& command : kCommands) {
        const QStringList words = QString::fromLatin1(command.words).split(u' ');
        // An empty prefix matches every command. The prefix {"dat"} matches "dat build" but not
        // "keygen", since {"keygen"} differs from {"dat"}. A prefix longer than a command's words
        // is compared with fewer words, so it never matches.
        if (words.first(std::min(prefix.size(), words.size())) == prefix)
            text += QStringLiteral("\n  qorpack %1 %2")
                        .arg(QLatin1StringView(command.words),
                             QString::fromUtf8(command.usage)
                                 .replace(QStringLiteral("\n       "), QStringLiteral("\n    ")));
    }
    return text;
}

// A first word of some command ("dat", "check"...).
bool isGroup(const QString& word) {
    // Only the first word of each command is compared.
    for (const Command& command : kCommands)
        if (QString::fromLatin1(command.words).split(u' ').first() == word)
            return true;
    return false;
}

// Only these two exact spellings count; for example "-help" does not.
bool isHelp(const QString& arg) {
    return arg == u"--help" || arg == u"-h";
}

// Help goes to standard output with kOk; usageError writes to standard error with kUsage.
int help(const QString& text) {
    std::printf("%s\n", qUtf8Printable(text));
    return kOk;
}

int usageError(const QString& reason, const QString& usage) {
    std::fprintf(stderr, "qorpack: %s\n%s\n", qUtf8Printable(reason), qUtf8Printable(usage));
    return kUsage;
}

int run(int argc, char** argv) {
    // QCoreApplication supplies the argument list and the application object that the commands'
    // event loops run under; mid(1) drops the program's own name.
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usageError(QStringLiteral("a command is missing"), usages());
    if (isHelp(args.first()))
        return help(usages());
    for (const Command& command : kCommands) {
        const QStringList words = QString::fromLatin1(command.words).split(u' ');
        // For example, "check ip --dat a.dat" matches "check ip" and passes ["--dat", "a.dat"],
        // while "check" alone matches nothing here.
        if (args.size() < words.size() || args.first(words.size()) != words)
            continue;
        const CommandLine line{args.mid(words.size()), usageOf(command)};
        // "--help" anywhere ("qorpack check account login --help"), "-h" in the first place.
        if (line.args.contains(QStringLiteral("--help")) ||
            (!line.args.isEmpty() && isHelp(line.args.first())))
            return help(line.usage);
        return command.run(line);
    }
    // A group's word alone ("qorpack dat") or with --help lists the group's commands.
    const QStringList group = args.first(1);
    // "dat" alone reports that it needs a command, "dat foo" reports the unknown command "dat
    // foo", and "dat --help" or "dat -h" lists only the dat commands. An unknown first word falls
    // through to the full listing.
    if (isGroup(args.first()))
        return args.size() > 1 && isHelp(args[1])
                   ? help(usages(group))
                   : usageError(args.size() == 1
                                    ? QStringLiteral("\"%1\" needs a command").arg(args.first())
                                    : QStringLiteral("unknown command \"%1 %2\"")
                                          .arg(args.first(), args[1]),
                                usages(group));
    return usageError(QStringLiteral("unknown command \"%1\"").arg(args.first()), usages());
}

} // namespace

int main(int argc, char** argv) {
    // Called before run, so it is already in effect for every byte a command writes to standard
    // output.
    qor::platform::useBinaryStandardOutput();
    // A check's name lookups may still run in the system's threads: the answer is out.
    qor::platform::endProgram(run(argc, argv));
}
