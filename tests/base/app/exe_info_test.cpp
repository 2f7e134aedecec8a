/*
 * Tests LoadExeInfo and ReadExeInfo, which fill an ExecutableStructure from the dat file named in
 * a LauncherState. A readable file gives the record's title and leaves the state on the Current
 * form, and both calls then yield the same bytes. A missing or too-short file requests termination
 * with a reason naming the path and zeroes the record. Later failing calls do not fire the
 * termination callback again.
 */
#include "app/exe_info.h"

#include "app/launcher_state.h"
#include "dat_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

// With a good file, Load and Read must agree byte for byte and set no termination.
TEST(ExeInfo, ReadsTheRecordAndRemembersTheForm) {
    QTemporaryDir dir;
    LauncherState state;
    state.datPath = dir.filePath("launcher.dat");
    writeFile(state.datPath, datWithTitle(QStringLiteral("青云")));

    ExecutableStructure record;
    LoadExeInfo(state, record);
    EXPECT_FALSE(state.terminationRequested());
    EXPECT_EQ(record.Title(), QStringLiteral("青云"));
    EXPECT_EQ(state.exeForm, ExeForm::Current);

    ExecutableStructure again;
    ReadExeInfo(state, again);
    EXPECT_EQ(again.bytes(), record.bytes());
}

// Covers both failure shapes, each in a fresh LauncherState, and checks that termination fires
// only once.
TEST(ExeInfo, AMissingOrShortFileEndsTheLauncherWithAReasonAndAZeroRecord) {
    QTemporaryDir dir;
    // A null QByteArray means no file is written at all; the 1971 bytes of 'x' make a file that
    // exists but is rejected.
    for (const QByteArray& content : {QByteArray(), QByteArray(1971, 'x')}) {
        LauncherState state;
        state.datPath = dir.filePath("launcher.dat");
        if (!content.isNull())
            writeFile(state.datPath, content);
        int terminations = 0;
        state.onTermination = [&] { ++terminations; };

        // The record starts non-empty so that a failing read has to overwrite it with a
        // default-constructed one.
        ExecutableStructure record = recordWith({{ExeField::Title, QStringLiteral("stale")}});
        ReadExeInfo(state, record);
        EXPECT_TRUE(state.terminationRequested());
        EXPECT_TRUE(state.terminationReason().contains(state.datPath));
        EXPECT_EQ(record.bytes(), ExecutableStructure().bytes());
        // A second failing read keeps the first reason and ends the launcher once.
        LoadExeInfo(state, record);
        EXPECT_EQ(terminations, 1);
        QFile::remove(state.datPath);
    }
}
