// What the whole-run comparisons share: random files, and runs of other programs measured by
// wall time, processor time and peak resident memory.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

inline bool makeFile(const QString& path, qint64 mib) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qint64 i = 0; i < mib; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

inline double cpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ProgramRun {
    bool ok = false;
    double seconds = 0;
    double cpu = 0;
    long peakKib = 0;
    pid_t pid = 0;
};

// Starts `program` (searched in PATH) with stdout to `out` (or /dev/null); waits for it unless
// `wait` is false (then only `pid` is set). The peak memory comes from /usr/bin/time: a child
// started straight from here would count this process's memory too (it shares it until exec).
inline ProgramRun runProgram(const QStringList& argv, const QString& out = QString(),
                             bool wait = true) {
    const QString peakFile = QStringLiteral("/tmp/qor-bench-peak-%1").arg(getpid());
    QStringList command = argv;
    if (wait && QFile::exists(QStringLiteral("/usr/bin/time")))
        command = QStringList{"/usr/bin/time", "-f", "%M", "-o", peakFile} + argv;
    std::vector<QByteArray> owned;
    std::vector<char*> args;
    for (const QString& arg : command)
        owned.push_back(arg.toLocal8Bit());
    for (QByteArray& arg : owned)
        args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray target = out.isEmpty() ? QByteArray("/dev/null") : out.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, target.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    ProgramRun run;
    QElapsedTimer timer;
    timer.start();
    const int spawned = posix_spawnp(&run.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    if (!wait) {
        run.ok = true;
        return run;
    }
    int status = 0;
    rusage usage{};
    if (wait4(run.pid, &status, 0, &usage) != run.pid)
        return run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.cpu = cpuSeconds(usage);
    run.peakKib = usage.ru_maxrss;
    if (QFile peak(peakFile); peak.open(QIODevice::ReadOnly)) {
        run.peakKib = peak.readAll().trimmed().toLong();
        peak.remove();
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok)
        std::fprintf(stderr, "%s failed\n", qPrintable(argv.first()));
    return run;
}

// Starts qordev (at `program`) with `config` written beside `folder`'s other files; its base
// address ("http://127.0.0.1:PORT"), or empty when it did not start.
inline QString startQordev(QProcess& qordev, const QString& program, const QJsonObject& config,
                           const QString& folder) {
    const QString configPath = folder + QStringLiteral("/qordev.json");
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(config).toJson());
    file.close();
    qordev.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qordev.start(program, {"--config", configPath, "--seconds", "3600"});
    if (!qordev.waitForReadyRead(10000)) {
        std::fprintf(stderr, "qordev did not start\n");
        return {};
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(qordev.readLine().trimmed());
}

} // namespace bench
