// Where the build put the programs and where the sources are, read from the environment that
// ctest gives every test (QOR_TEST_BIN_DIR, QOR_TEST_SOURCE_DIR). No path is compiled into a
// test, so that another clone of the same sources reuses the compiler cache for every test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace qor::test {

inline QString testFolder(const char* variable) {
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty())
        ADD_FAILURE() << variable << " is not set: run the tests through ctest";
    return QString::fromLocal8Bit(value);
}

// A program's file name on this system: "qorlauncher.exe" on Windows.
inline QString programFile(const char* name) {
#ifdef Q_OS_WIN
    return QLatin1StringView(name) + QStringLiteral(".exe");
#else
    return QLatin1StringView(name);
#endif
}

// A program of the build: qordev, qorpack, qorlauncher, qorclient, update_chain_probe.
inline QString builtProgram(const char* name) {
    return testFolder("QOR_TEST_BIN_DIR") + u'/' + programFile(name);
}

// A copy of a program of the build at `destination`. On Windows a qt.conf beside it names the
// build's folder for Qt's plugins (the platform plugin), as a shipped launcher has its own.
inline bool copyBuiltProgram(const char* name, const QString& destination) {
    if (!QFile::copy(builtProgram(name), destination))
        return false;
#ifdef Q_OS_WIN
    QFile conf(QFileInfo(destination).dir().filePath(QStringLiteral("qt.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write("[Paths]\r\nPrefix=" + testFolder("QOR_TEST_BIN_DIR").toUtf8() +
               "\r\nPlugins=.\r\n");
#endif
    return true;
}

// A file of the source tree, relative to its top ("demo/demo.json").
inline QString sourcePath(const QString& relative) {
    return testFolder("QOR_TEST_SOURCE_DIR") + u'/' + relative;
}

} // namespace qor::test
