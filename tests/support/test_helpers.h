// Small helpers the tests share: files, waiting for another process, the shape of a JSON object
// and an environment variable set for one test.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace qor::test {

// The whole file; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Polls `done` (without running this thread's events) until it holds or `ms` have passed.
inline bool waitUntil(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QThread::msleep(20);
    return done();
}

// The keys of a JSON object with the type of each.
inline QMap<QString, QJsonValue::Type> jsonShape(const QJsonObject& object) {
    QMap<QString, QJsonValue::Type> shape;
    for (auto it = object.begin(); it != object.end(); ++it)
        shape.insert(it.key(), it.value().type());
    return shape;
}

// Sets an environment variable of this process and puts the earlier value back with the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name))
            earlier_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (earlier_)
            qputenv(name_, *earlier_);
        else
            qunsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> earlier_;
};

} // namespace qor::test
