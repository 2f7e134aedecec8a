// Starts qordev for one test on a free loopback port and reads the requests it logged.
// Tests that include this depend on qordev.
#pragma once

#include "process_runner.h"
#include "test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qor::test {

class QordevRunner {
public:
    // `config` is written to the configuration file; `seconds` bounds the process's life.
    explicit QordevRunner(const QJsonObject& config = {}, int seconds = 300) {
        const QString configPath = dir_.filePath(QStringLiteral("qordev.json"));
        QFile file(configPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(config).toJson());
        file.close();
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(qor::test::builtProgram("qordev"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seconds"),
                        QString::number(seconds), QStringLiteral("--config"), configPath,
                        QStringLiteral("--log"), logPath()});
        // The first line of stdout is the port.
        // A bound, not a speed: under Wine on a loaded machine the start may take seconds.
        const QDeadlineTimer deadline(30000);
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            process_.waitForReadyRead(100);
        port_ = process_.canReadLine() ? process_.readLine().trimmed().toInt() : 0;
        EXPECT_GT(port_, 0) << "qordev did not start";
    }

    ~QordevRunner() { stop(); }
    QordevRunner(const QordevRunner&) = delete;
    QordevRunner& operator=(const QordevRunner&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path`.
    QString url(const QString& path = QString()) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    QString logPath() const { return dir_.filePath(QStringLiteral("requests.jsonl")); }

    QByteArray logText() const {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every logged request in order; with `path`, only those to that path.
    QList<QJsonObject> requests(const QString& path = QString()) const {
        QList<QJsonObject> list;
        for (const QByteArray& line : logText().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (path.isEmpty() || entry.value(u"path").toString() == path)
                list.append(entry);
        }
        return list;
    }

    void stop() { test::stop(process_); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
};

} // namespace qor::test
