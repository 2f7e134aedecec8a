/*
 * Tests whole data files. buildOrFail and buildDat write them, and inspect reads them back through
 * readDatFile from an in-memory buffer. The checks cover the parts the reader finds: form, record,
 * extension, and required-file entries with their offsets. They also cover the builder's refusals,
 * and a single failing result, with a reason, for damaged sizes, entries or lengths. A final run
 * feeds random damage to make sure the reader always returns.
 */
#include "datfile/dat_file.h"

#include "codec/zlib_stream.h"
#include "damage.h"
#include "dat_fixture.h"
#include "datfile/config_block.h"
#include "datfile/skin_block.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// The bytes are taken by value so that QBuffer can point at a local array it is allowed to use.
Result<DatFileInfo> inspect(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readDatFile(buffer);
}

// The file with its configuration block replaced by an encoding of `record`.
QByteArray withRecord(const QByteArray& file, const ExecutableStructure& record) {
    // Keeps everything before the current form's tail, then appends the re-encoded block and
    // kTrailingBytes zero bytes, so only the record changes.
    return file.left(file.size() - dat::tailSize(ExeForm::Current)) +
           encodeConfigBlock(record, ExeForm::Current) + QByteArray(dat::kTrailingBytes, '\0');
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

// Two required files: one stored plain and set to overwrite, one compressed and not set to
// overwrite. Their names use a backslash and Chinese characters.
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
    QByteArray file = buildOrFail(contents);
    const Result<DatFileInfo> info = inspect(file);
    ASSERT_TRUE(info) << info.error().toStdString();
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
    // 11 is the length of "plain bytes"; an uncompressed entry records its raw size.
    EXPECT_EQ(info->required[0].header.size, 11u);
    EXPECT_TRUE(info->required[1].header.compressed);
    // A compressed entry records the length after zlibCompress, not the 5000 input bytes.
    EXPECT_EQ(info->required[1].header.size, zlibCompress(QByteArray(5000, 'z')).size());
    // Required entries begin after the skin and extension blocks, and the first entry's data
    // follows its fixed-size header.
    EXPECT_EQ(info->requiredOffset, info->record.SkinSize() + info->record.ExtraSize());
    EXPECT_EQ(info->required[0].dataOffset, info->requiredOffset + RequiredFileHeader::kSize);

    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // The skin is read using the offsets from the inspection and then decoded back to the bytes
    // that were given.
    const Result<QByteArray> skin = readSkinBlock(buffer, *info);
    ASSERT_TRUE(skin);
    EXPECT_EQ(decodeSkinBlock(*skin).valueOr(QByteArray()), contents.skin);
}

TEST(DatFile, BuilderRefusesFilesTheLauncherWouldMisread) {
    // With an extension block, an empty, zero or non-numeric GameId would make the reader take the
    // file for the older form, so the builder refuses it.
    for (const char* gameId : {"", "0", "x"}) {
        DatContents contents;
        contents.record = recordWith({{ExeField::GameId, QString::fromLatin1(gameId)}});
        contents.extension = QJsonObject{};
        const Result<QByteArray> built = buildDat(contents);
        EXPECT_FALSE(built) << gameId;
        EXPECT_TRUE(built.error().contains("older form"));
    }
    DatContents older;
    older.form = ExeForm::Older;
    // The older form keeps no SDK texts, so a record that sets SdkChannel is refused.
    older.record = recordWith({{ExeField::SdkChannel, QStringLiteral("c")}});
    older.skin = noise(500);
    EXPECT_FALSE(buildDat(older));
    older.record = ExecutableStructure();
    older.skin = QByteArray();
    EXPECT_FALSE(buildDat(older)); // too small to be told from the current form

    // A required file's name that the record cannot hold says why.
    DatContents named;
    named.record = recordWith({{ExeField::GameId, QStringLiteral("1")}});
    named.required = {requiredFile(QStringLiteral("d"), QString(201, u'n'), "x", false, false)};
    // 201 one-byte characters is one more than the 200-byte name field holds.
    EXPECT_TRUE(buildDat(named).error().contains(u"longer than 200 bytes"));
    named.required = {
        requiredFile(QStringLiteral("d\U0001F600"), QStringLiteral("n"), "x", false, false)};
    EXPECT_TRUE(buildDat(named).error().contains(u"no ANSI form"));
}

TEST(DatFile, OlderFormFilesAreAlwaysRecognised) {
    DatContents older;
    older.form = ExeForm::Older;
    older.record = recordWith(
        {{ExeField::Title, QStringLiteral("old")}, {ExeField::GameId, QStringLiteral("0")}});
    older.required = {
        requiredFile(QStringLiteral("d"), QStringLiteral("n"), QByteArray(300, 'r'), false, false)};
    for (int i = 0; i < 20; ++i) {
        const Result<DatFileInfo> info = inspect(buildOrFail(older));
        ASSERT_TRUE(info) << info.error().toStdString();
        EXPECT_EQ(info->form, ExeForm::Older);
        EXPECT_EQ(info->record.Title(), "old");
        ASSERT_EQ(info->required.size(), 1);
        EXPECT_EQ(info->required[0].header.size, 300u);
    }
}

TEST(DatFile, OneVerdictOnDamagedSizesAndEntries) {
    const QByteArray good = buildOrFail(richContents());
    const ExecutableStructure record = inspect(good)->record;
    // room is every byte before the configuration tail, so SkinSize equal to room plus ExtraSize 1
    // ends one byte past it.
    const qint32 room = static_cast<qint32>(good.size() - dat::tailSize(ExeForm::Current));
    // An entry whose data length runs into the configuration tail.
    QByteArray overrun = good;
    const qsizetype secondHeader = overrun.indexOf("bin") - 1;
    ASSERT_GT(secondHeader, 0);
    // A byte at a fixed distance into the second entry's header is set to 0x7F, so that entry
    // claims more data than is left before the tail.
    overrun[secondHeader + 404 + 3] = char(0x7F);

    struct Case {
        const char* name;
        QByteArray file;
        const char* reason; // empty: the file is sound
    };
    const auto sizes = [&](qint32 skin, qint32 extra) {
        ExecutableStructure r = record;
        r.setInteger(ExeField::SkinSize, skin);
        r.setInteger(ExeField::ExtraSize, extra);
        return withRecord(good, r);
    };
    const Case cases[] = {
        {"as built", good, ""},
        {"a negative SkinSize", sizes(-1, record.ExtraSize()), "do not fit"},
        {"a negative ExtraSize", sizes(record.SkinSize(), -5), "do not fit"},
        {"sizes past the configuration tail", sizes(room, 1), "do not fit"},
        {"both sizes at their largest", sizes(0x7FFFFFFF, 0x7FFFFFFF), "do not fit"},
        {"sizes that leave half an entry", sizes(record.SkinSize() + 1, record.ExtraSize()),
         "required"},
        {"an entry running into the tail", overrun, "claims"},
        {"shorter than the block", good.right(1979), "fewer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<DatFileInfo> info = inspect(c.file);
        // An empty reason marks the sound file, and contains("") is true for any text, so the
        // second check passes on success.
        EXPECT_EQ(info.ok(), *c.reason == '\0');
        EXPECT_TRUE(info.error().contains(QLatin1StringView(c.reason)))
            << info.error().toStdString();
    }

    DatContents huge;
    huge.record = recordWith({{ExeField::GameId, QStringLiteral("1")}});
    huge.record.setInteger(ExeField::SkinSize, 1);
    // The builder writes the sizes it computes, so a SkinSize of 1 set on the record does not
    // reach the file.
    EXPECT_TRUE(inspect(buildOrFail(huge))); // computed sizes win over the given ones
}

TEST(DatFile, RandomTruncatedAndFlippedFilesNeverCrashTheReader) {
    const QByteArray good = buildOrFail(richContents());
    // 300 damaged copies, made with seed 2024. The reader may accept or refuse each one, but every
    // refusal must carry a message.
    for (const QByteArray& bytes : damagedVariants(good, 300, 2024)) {
        const Result<DatFileInfo> info = inspect(bytes);
        if (!info) {
            EXPECT_FALSE(info.error().isEmpty());
        }
    }
}
