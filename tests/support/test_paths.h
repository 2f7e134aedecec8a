// Where the build put the programs and where the sources are, read from the environment that
// ctest gives every test (QOR_TEST_BIN_DIR, QOR_TEST_SOURCE_DIR). No path is compiled into a
// test, so that another clone of the same sources reuses the compiler cache for every test.
#pragma once

#include <QByteArray>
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

// A file of the source tree, relative to its top ("demo/demo.json").
inline QString sourcePath(const QString& relative) {
    return testFolder("QOR_TEST_SOURCE_DIR") + u'/' + relative;
}

} // namespace qor::test
