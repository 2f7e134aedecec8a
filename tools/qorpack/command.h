// The sub-commands of qorpack.
#pragma once

#include <QStringList>

namespace qorpack {

// Exit statuses shared by every command.
enum Exit { kOk = 0, kFailed = 1, kDamaged = 2, kUsage = 64 };

// Each takes the arguments after its own words.
int datBuild(const QStringList& args);
int datShow(const QStringList& args);
int formCompile(const QStringList& args);
int formPrint(const QStringList& args);
int skinExtract(const QStringList& args);

// Prints a one-line reason on stderr and returns `status`.
int fail(int status, const QString& reason);

} // namespace qorpack
