// The sub-commands of qorpack.
#pragma once

#include "common/result.h"
#include "datfile/dat_file.h"

#include <QStringList>

namespace qor::pack {

// Exit statuses shared by every command.
enum Exit { kOk = 0, kFailed = 1, kDamaged = 2, kUsage = 64 };

// A command's arguments (after its own words) and its usage.
struct CommandLine {
    QStringList args;
    QString usage; // "usage: qorpack dat build SPEC.json -o OUT.dat", possibly several lines

    // Prints the reason on its own line, then the usage, on stderr; returns kUsage.
    int usageError(const QString& reason) const;
};

int datBuild(const CommandLine& line);
int datShow(const CommandLine& line);
int checkEdition(const CommandLine& line);
int checkAccount(const CommandLine& line);
int checkIp(const CommandLine& line);
int checkExe(const CommandLine& line);
int checkSignin(const CommandLine& line);
int checkServer(const CommandLine& line);
int checkDownload(const CommandLine& line);
int checkRepair(const CommandLine& line);
int formCompile(const CommandLine& line);
int formPrint(const CommandLine& line);
int skinExtract(const CommandLine& line);
int datRelease(const CommandLine& line);
int checkUpdate(const CommandLine& line);
int checkStart(const CommandLine& line);
int envDecode(const CommandLine& line);
int envEncode(const CommandLine& line);
int keygen(const CommandLine& line);
int sign(const CommandLine& line);
int storeDecode(const CommandLine& line);
int storeEncode(const CommandLine& line);
int patchBuild(const CommandLine& line);
int patchCheck(const CommandLine& line);

// Prints a one-line reason on stderr and returns `status`.
int exitWith(int status, const QString& reason);

// A whole file.
Result<QByteArray> readFile(const QString& path);
// Replaces the file at once (never half-written).
Status writeFile(const QString& path, const QByteArray& bytes);

// "--name value" pairs after the positional arguments; fails on a stray word, a name given
// twice or a name without its value.
Result<QHash<QString, QString>> parseOptions(const QStringList& args);
// The value of the only option allowed, "--key", or `fallback` when it is not given.
Result<QString> keyOption(const QStringList& args, const QString& fallback);

// A JSON string literal, quotes included (for output written line by line).
QByteArray jsonText(const QString& text);

// The .dat file as the launcher reads it at start-up; on failure the reason is printed and
// `status` set (1 when it cannot be opened, 2 when it is damaged).
std::optional<DatFileInfo> readDat(const QString& path, int* status);

} // namespace qor::pack
