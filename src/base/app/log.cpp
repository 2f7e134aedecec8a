/*
 * Sends every Qt diagnostic line through one handler. The handler stamps each line with the time
 * in milliseconds, the level and the category, and writes it to stderr and, once a file is open,
 * to that file. installLogFile prepares the shared sink under its mutex, moving an oversized file
 * aside to a ".old" name, and installs the handler only after that.
 */
#include "app/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>

namespace qor {

Q_LOGGING_CATEGORY(lcStart, "qor.start")
Q_LOGGING_CATEGORY(lcConfig, "qor.config")
Q_LOGGING_CATEGORY(lcWindow, "qor.window")

namespace {

// The message handler is a plain function, so its sink lives here; it is set once, before
// any thread but the main one exists, and only written under the mutex afterwards.
struct LogSink {
    QMutex mutex;
    QFile file;
};

// A function-local static, built on first use, so the handler and installLogFile always reach the
// same mutex and file.
LogSink& sink() {
    static LogSink instance;
    return instance;
}

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    // Reached only for a type outside the enumerators listed above.
    return "?";
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line =
        QStringLiteral("%1 %2 %3: %4\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs),
                 QLatin1StringView(levelName(type)),
                 QLatin1StringView(context.category ? context.category : "qor"), message)
            .toUtf8();
    LogSink& s = sink();
    // One lock covers both writes, so lines from different threads never interleave in either
    // output.
    QMutexLocker lock(&s.mutex);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    // Until installLogFile has opened the file, lines go to stderr only.
    if (s.file.isOpen()) {
        s.file.write(line);
        s.file.flush();
    }
}

} // namespace

void installLogFile(const QString& filePath, qint64 maxBytes) {
    LogSink& s = sink();
    {
        QMutexLocker lock(&s.mutex);
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        // A missing file has size 0, so the first run never rotates. With maxBytes at 1 MiB, a 1.5
        // MiB log becomes "<path>.old", replacing any earlier one, and a fresh file is opened at
        // the path.
        if (QFileInfo(filePath).size() > maxBytes) {
            const QString previous = filePath + QStringLiteral(".old");
            QFile::remove(previous);
            QFile::rename(filePath, previous);
        }
        s.file.setFileName(filePath);
        s.file.open(QIODevice::Append | QIODevice::Text);
    }
    // The handler is installed after the file is open, so the first line it handles can already
    // reach the file.
    qInstallMessageHandler(handleMessage);
}

QString defaultLogFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qorlauncher/qorlauncher.log");
}

} // namespace qor
