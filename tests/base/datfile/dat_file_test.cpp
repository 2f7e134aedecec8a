#include "datfile/dat_file.h"

#include "codec/zlib_stream.h"
#include "damage.h"
#include "dat_fixture.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

std::optional<DatFileInfo> inspect(QByteArray bytes, QString* error) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return inspectDat(buffer, error);
}

RequiredFileSource requiredFile(const QString& dir, const QString& name, const QByteArray& data,
                                bool compress, bool overwrite) {
    RequiredFileSource source;
    source.header.dir = dir;
    source.header.name = name;
    source.header.compressed = compress;
    source.header.overwrite = overwrite;
    source.data = data;
    return source;
}

DatContents richContents() {
    DatContents contents;
    contents.record = recordWith(
        {{ExeField::Title, QStringLiteral("标题")}, {ExeField::GameId, QStringLiteral("9")}});
    contents.skin = QByteArray(3000, 'k');
    contents.extension = QJsonObject{{"resource_ip", "10.0.0.1"}};
    contents.required = {requiredFile(QStringLiteral("$\\sub\\"), QStringLiteral("数据.dll"),
                                      "plain bytes", false, true),
                         requiredFile(QStringLiteral("bin"), QStringLiteral("x\\y.zip"),
                                      QByteArray(5000, 'z'), true, false)};
    return contents;
}

} // namespace

TEST(DatFile, InspectionFindsEveryPartTheBuilderWrote) {
    const DatContents contents = richContents();
    QString error;
    const std::optional<DatFileInfo> info = inspect(buildOrFail(contents), &error);
    ASSERT_TRUE(info) << error.toStdString();
    EXPECT_EQ(info->form, ExeForm::Current);
    EXPECT_EQ(info->record.Title(), QStringLiteral("标题"));
    EXPECT_GT(info->record.SkinSize(), 0);
    EXPECT_GT(info->record.ExtraSize(), 0);
    EXPECT_EQ(info->extension, contents.extension);
    ASSERT_EQ(info->required.size(), 2);
    EXPECT_EQ(info->required[0].header.dir, QStringLiteral("$\\sub\\"));
    EXPECT_EQ(info->required[0].header.name, QStringLiteral("数据.dll"));
    EXPECT_FALSE(info->required[0].header.compressed);
    EXPECT_TRUE(info->required[0].header.overwrite);
    EXPECT_EQ(info->required[0].header.size, 11u);
    EXPECT_TRUE(info->required[1].header.compressed);
    EXPECT_EQ(info->required[1].header.size, zlibCompress(QByteArray(5000, 'z')).size());
}

TEST(DatFile, BuilderRefusesFilesTheLauncherWouldMisread) {
    QString error;
    for (const char* gameId : {"", "0", "x"}) {
        DatContents contents;
        contents.record = recordWith({{ExeField::GameId, QString::fromLatin1(gameId)}});
        contents.extension = QJsonObject{};
        EXPECT_FALSE(buildDat(contents, &error)) << gameId;
        EXPECT_TRUE(error.contains("older form"));
    }
    DatContents older;
    older.form = ExeForm::Older;
    older.record = recordWith({{ExeField::SdkChannel, QStringLiteral("c")}});
    older.skin = noise(500);
    EXPECT_FALSE(buildDat(older, &error));
    older.record = ExecutableStructure();
    older.skin = QByteArray();
    EXPECT_FALSE(buildDat(older, &error)); // too small to be told from the current form
}

TEST(DatFile, OlderFormFilesAreAlwaysRecognised) {
    DatContents older;
    older.form = ExeForm::Older;
    older.record = recordWith(
        {{ExeField::Title, QStringLiteral("old")}, {ExeField::GameId, QStringLiteral("0")}});
    older.required = {
        requiredFile(QStringLiteral("d"), QStringLiteral("n"), QByteArray(300, 'r'), false, false)};
    for (int i = 0; i < 20; ++i) {
        QString error;
        const std::optional<DatFileInfo> info = inspect(buildOrFail(older), &error);
        ASSERT_TRUE(info) << error.toStdString();
        EXPECT_EQ(info->form, ExeForm::Older);
        EXPECT_EQ(info->record.Title(), "old");
        ASSERT_EQ(info->required.size(), 1);
        EXPECT_EQ(info->required[0].header.size, 300u);
    }
}

TEST(DatFile, DamagedSizesAndEntriesAreReportedNotFollowed) {
    const QByteArray good = buildOrFail(richContents());
    QString error;
    // An entry whose data length runs into the configuration tail.
    QByteArray overrun = good;
    const qsizetype secondHeader = overrun.indexOf("bin") - 1;
    ASSERT_GT(secondHeader, 0);
    overrun[secondHeader + 404 + 3] = char(0x7F);
    EXPECT_FALSE(inspect(overrun, &error));
    EXPECT_TRUE(error.contains("claims")) << error.toStdString();

    DatContents huge;
    huge.record = recordWith({{ExeField::GameId, QStringLiteral("1")}});
    huge.record.setInteger(ExeField::SkinSize, 1);
    QByteArray file = buildOrFail(huge);
    EXPECT_TRUE(inspect(file, &error)); // computed sizes win over the given ones
}

TEST(DatFile, RandomTruncatedAndFlippedFilesNeverCrashTheReader) {
    const QByteArray good = buildOrFail(richContents());
    QString error;
    for (const QByteArray& bytes : damagedVariants(good, 300, 2024)) {
        const std::optional<DatFileInfo> info = inspect(bytes, &error);
        if (!info) {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}
