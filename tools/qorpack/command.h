// The sub-commands of qorpack.
#pragma once

#include "datfile/dat_file.h"

#include <QStringList>

#include <optional>

namespace qorpack {

// Exit statuses shared by every command.
enum Exit { kOk = 0, kFailed = 1, kDamaged = 2, kUsage = 64 };

// Each takes the arguments after its own words.
int datBuild(const QStringList& args);
int datShow(const QStringList& args);
int checkEdition(const QStringList& args);
int checkAccount(const QStringList& args);
int checkIp(const QStringList& args);
int formCompile(const QStringList& args);
int formPrint(const QStringList& args);
int skinExtract(const QStringList& args);

// Prints a one-line reason on stderr and returns `status`.
int fail(int status, const QString& reason);

// A whole file; nothing with `error` set when it cannot be read.
std::optional<QByteArray> readFile(const QString& path, QString* error);
// Replaces the file at once (never half-written); false with `error` set on failure.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error);

// The .dat file read whole; on failure the reason is printed and `status` set (1 when it cannot
// be opened, 2 when it is damaged).
std::optional<qor::DatFileInfo> readDat(const QString& path, int* status);

} // namespace qorpack
