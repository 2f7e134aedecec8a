// Runs the project's programs as real processes, each test in its own private folders.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qor::test {

// Private home, data and runtime folders, so that tests never meet each other's launchers.
class ProcessSandbox {
public:
    ProcessSandbox() {
        for (const char* sub : {"home", "data", "config", "runtime", "temp"})
            QDir(root_.path()).mkpath(QLatin1StringView(sub));
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("HOME", path("home"));
        env_.insert("XDG_DATA_HOME", path("data"));
        env_.insert("XDG_CONFIG_HOME", path("config"));
        env_.insert("XDG_RUNTIME_DIR", path("runtime"));
#ifdef Q_OS_WIN
        // There the settings files live in the temporary folder.
        env_.insert("TEMP", QDir::toNativeSeparators(path("temp")));
        env_.insert("TMP", QDir::toNativeSeparators(path("temp")));
#endif
        // The platform the tests run on: offscreen, or under Wine the Windows one (whose
        // offscreen event loop spins there).
        env_.insert("QT_QPA_PLATFORM",
                    qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    }

    QString path(const QString& relative) const {
        return root_.filePath(relative);
    }
    // Where a launcher started from here keeps its settings files.
    QString settingsFolder() const {
#ifdef Q_OS_WIN
        return path("temp");
#else
        return path("config/qorlauncher");
#endif
    }
    const QProcessEnvironment& environment() const {
        return env_;
    }
    // For every process started from here on.
    void setVariable(const QString& name, const QString& value) {
        env_.insert(name, value);
    }

    std::unique_ptr<QProcess> start(const QString& program, const QStringList& args,
                                    const QString& workingDir = QString()) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env_);
        process->setWorkingDirectory(workingDir.isEmpty() ? root_.path() : workingDir);
        process->start(program, args);
        EXPECT_TRUE(process->waitForStarted(5000)) << program.toStdString();
        process->closeWriteChannel(); // nothing for its input, as for a program a player starts
        return process;
    }

private:
    QTemporaryDir root_;
    QProcessEnvironment env_;
};

// Reads a process's stderr until `needle` shows up; everything read so far is kept in `seen`.
inline bool waitForStderr(QProcess& process, const QString& needle, QString& seen,
                          int timeoutMs = 15000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        seen += QString::fromUtf8(process.readAllStandardError());
        if (seen.contains(needle))
            return true;
        if (process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
    return false;
}

// What a tool printed and how it ended; exitCode is -1 when it crashed or did not finish.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess process;
    process.start(program, args);
    // An input left open keeps a Windows program under Wine from ending; nothing reads it.
    process.closeWriteChannel();
    ToolRun run;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
#ifndef Q_OS_WIN
    // On Windows a terminate reaches only programs with a window, never the console programs
    // this stops: they would wait out the time-out first.
    process.terminate();
    if (process.waitForFinished(5000))
        return;
#endif
    process.kill();
    process.waitForFinished(5000);
}

} // namespace qor::test
