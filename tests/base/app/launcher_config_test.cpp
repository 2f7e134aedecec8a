/*
 * Tests readLauncherConfig, which reads every part of a dat file in one pass: record, form,
 * extension block, skin block and required files. It also tests how LoadExeInfo and ReadExeInfo
 * use that start-up result. Load copies the record from state.config without opening the file.
 * Read opens the file again and parses it in the form stored in state.config. Read failures give
 * errors that begin with, or contain, the file's path.
 */
#include "app/exe_info.h"
#include "app/launcher_config.h"
#include "app/launcher_state.h"

#include "dat_fixture.h"
#include "qstring_printer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// This builds a dat with every optional part present: a skin block, an extension that sets only
// ip_page, and one required file named x.dll.
DatContents fullContents() {
    DatContents contents;
    contents.record = recordWith(
        {{ExeField::Title, QStringLiteral("青云")}, {ExeField::GameId, QStringLiteral("12")}});
    contents.skin = "TPF0 a skin that is not read here";
    contents.extension = QJsonObject{{"ip_page", "http://127.0.0.1:1/ip"}};
    RequiredFileSource file;
    file.header.name = QStringLiteral("x.dll");
    file.data = "bytes";
    contents.required = {file};
    return contents;
}

} // namespace

TEST(LauncherConfig, OneReadGivesEveryPart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("launcher.dat");
    const QByteArray dat = buildOrFail(fullContents());
    writeFile(path, dat);

    const Result<LauncherConfig> config = readLauncherConfig(path);
    ASSERT_TRUE(config) << config.error().toStdString();
    EXPECT_EQ(config->datPath, path);
    EXPECT_EQ(config->form, ExeForm::Current);
    EXPECT_EQ(config->record.Title(), QStringLiteral("青云"));
    // hasExtensionBlock is true because the extension object was written, even though it sets just
    // one key.
    EXPECT_TRUE(config->hasExtensionBlock);
    EXPECT_EQ(config->extension.ipPage, "http://127.0.0.1:1/ip");
    // accountBase was not in the extension, so the built-in default fills it and only ip_page is
    // overridden.
    EXPECT_EQ(config->extension.accountBase, LauncherExtension::defaults().accountBase);
    // The required files come after the skin block and the extra block, so their offset is the sum
    // of the two sizes taken from the record.
    EXPECT_EQ(config->requiredOffset, config->record.SkinSize() + config->record.ExtraSize());
    ASSERT_EQ(config->requiredFiles.size(), 1);
    EXPECT_EQ(config->requiredFiles[0].header.name, "x.dll");
    // The skin block is the first SkinSize bytes of the file exactly as written.
    EXPECT_EQ(config->skinBlock, dat.first(config->record.SkinSize()));

    // Without an extension block the built-in values stand.
    writeFile(path, datWithTitle(QStringLiteral("t")));
    const Result<LauncherConfig> plain = readLauncherConfig(path);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->hasExtensionBlock);
    EXPECT_EQ(plain->extension.ipPage, LauncherExtension::defaults().ipPage);
    // A plain dat has no skin block, so skinBlock stays empty.
    EXPECT_TRUE(plain->skinBlock.isEmpty());
}

TEST(LauncherConfig, AFileThatCannotBeReadOrIsDamagedFailsWithItsPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath("launcher.dat");
    // A missing file gives an error that contains its path; the damaged files below must give
    // errors that begin with it.
    EXPECT_TRUE(readLauncherConfig(path).error().contains(path));
    // One input is 1971 bytes of 'x' and the other is 5000 bytes of noise. Both must fail instead
    // of producing a config.
    for (const QByteArray& bytes : {QByteArray(1971, 'x'), noise(5000)}) {
        writeFile(path, bytes);
        const Result<LauncherConfig> config = readLauncherConfig(path);
        EXPECT_FALSE(config);
        EXPECT_TRUE(config.error().startsWith(path)) << config.error().toStdString();
    }
}

// Load is served from the start-up read, while Read goes back to the file and parses it in the
// form stored in state.config.
TEST(ExeInfo, LoadTakesTheStartUpReadAndReadReadsAfreshInTheDecidedForm) {
    QTemporaryDir dir;
    LauncherState state;
    state.datPath = dir.filePath("launcher.dat");
    writeFile(state.datPath, datWithTitle(QStringLiteral("青云")));
    state.config = readLauncherConfig(state.datPath).valueOr(LauncherConfig());

    // The copy read at start-up, without opening the file again.
    QFile::remove(state.datPath);
    ExecutableStructure record;
    LoadExeInfo(state, record);
    EXPECT_FALSE(state.terminationRequested());
    EXPECT_EQ(record.Title(), QStringLiteral("青云"));

    // The new title on disk shows that Read parses the file again and ignores the start-up copy.
    writeFile(state.datPath, datWithTitle(QStringLiteral("新")));
    ExecutableStructure again;
    ReadExeInfo(state, again);
    EXPECT_EQ(again.Title(), QStringLiteral("新"));

    // An older-form file: its later reads take the form decided at start-up.
    DatContents older;
    // An Older-form dat with a 400-byte noise skin. Once the config is read again,
    // state.config.form becomes Older and Read follows it.
    older.form = ExeForm::Older;
    older.record = recordWith({{ExeField::Title, QStringLiteral("旧")}});
    older.skin = noise(400);
    writeFile(state.datPath, buildOrFail(older));
    state.config = readLauncherConfig(state.datPath).valueOr(LauncherConfig());
    EXPECT_EQ(state.config.form, ExeForm::Older);
    ReadExeInfo(state, again);
    EXPECT_FALSE(state.terminationRequested());
    EXPECT_EQ(again.Title(), QStringLiteral("旧"));
}

// This failure test uses ReadExeInfo for both calls, so a repeated Read also must not fire the
// termination callback a second time.
TEST(ExeInfo, AFailedReReadEndsTheLauncherOnceWithAZeroRecord) {
    QTemporaryDir dir;
    for (const QByteArray& content : {QByteArray(), QByteArray(1971, 'x')}) {
        LauncherState state;
        state.datPath = dir.filePath("launcher.dat");
        if (!content.isNull())
            writeFile(state.datPath, content);
        int terminations = 0;
        state.onTermination = [&] { ++terminations; };

        // The stale title must be replaced by a default record after the failing read.
        ExecutableStructure record = recordWith({{ExeField::Title, QStringLiteral("stale")}});
        ReadExeInfo(state, record);
        EXPECT_TRUE(state.terminationRequested());
        EXPECT_TRUE(state.terminationReason().contains(state.datPath));
        EXPECT_EQ(record.bytes(), ExecutableStructure().bytes());
        // A second failing read keeps the first reason and ends the launcher once.
        ReadExeInfo(state, record);
        EXPECT_EQ(terminations, 1);
        // The file is deleted so the next iteration starts with no file in the folder.
        QFile::remove(state.datPath);
    }
}
