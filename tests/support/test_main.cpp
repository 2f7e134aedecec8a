// Test entry with the Qt application object the tests need (widgets when QOR_TEST_GUI).
#include <gtest/gtest.h>

#ifdef QOR_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <QTemporaryDir>

#include <cstdio>

#include "recorded_game_dir.h"

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

int main(int argc, char** argv) {
    // The launcher records its game directory in the user's configuration folder: tests keep
    // theirs apart from the real one.
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qor::test::forgetRecordedGameDirectories();
    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef Q_OS_WIN
    // Under Wine a thread the system still runs for an earlier test (a name lookup) keeps the
    // process from ending, even through exit(); the results are in, so the program ends here.
    config.remove();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), UINT(result));
#endif
    return result;
}
