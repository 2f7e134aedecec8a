// Diagnostic lines: logging categories, and the launcher's size-capped log file.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace qor {

Q_DECLARE_LOGGING_CATEGORY(lcStart)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcWindow)

// Sends every diagnostic line to stderr and to `filePath`; a file above `maxBytes` at start is
// moved aside first, so the log never grows without bound.
void installLogFile(const QString& filePath, qint64 maxBytes = 1 << 20);

// The launcher's log file in the per-user data folder.
QString defaultLogFilePath();

} // namespace qor
