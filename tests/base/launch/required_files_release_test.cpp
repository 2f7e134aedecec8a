/*
 * Tests releasing the required files stored in a .dat. Entries are encoded as a header followed by
 * their data, listed back by listRequiredFiles, and then written under a game directory by
 * ReleaseRequiredFiles. It returns one outcome per entry with its target, whether it was written
 * and why not, plus notes. The cases cover the $ prefix for the resource folder, overwrite turned
 * off, empty data, zip archives that are unpacked, good and bad zlib data, paths that climb out,
 * and non-ASCII names. The last test runs RequiredFilesRelease, which reads the .dat from disk and
 * prints a status line before and after the release.
 */
#include "launch/required_files_release.h"

#include "codec/zlib_stream.h"
#include "common/status_line.h"
#include "dat_fixture.h"
#include "qstring_printer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace qor;
using namespace qor::test;

namespace {

// dir and name use backslashes, as the .dat stores them.
struct RawEntry {
    const char16_t* dir;
    const char16_t* name;
    QByteArray data; // as stored: compressed already when `compressed`
    bool compressed = false;
    // Defaults to replacing an existing file.
    bool overwrite = true;
};

// The entries as the .dat holds them, and the reader's list of them.
struct Region {
    QByteArray bytes;
    QList<RequiredFileEntry> entries;
};

// Concatenates each encoded header with its data, then lists the bytes back; the count check
// catches an entry dropped on the way.
Region region(const QList<RawEntry>& raw) {
    Region r;
    for (const RawEntry& e : raw) {
        RequiredFileHeader header;
        header.dir = QString::fromUtf16(e.dir);
        header.name = QString::fromUtf16(e.name);
        header.compressed = e.compressed;
        header.overwrite = e.overwrite;
        header.size = static_cast<quint32>(e.data.size());
        // A header that fails to encode adds nothing, which the count check below would then
        // catch.
        r.bytes += header.encode().valueOr({}) + e.data;
    }
    QBuffer buffer(&r.bytes);
    buffer.open(QIODevice::ReadOnly);
    r.entries = listRequiredFiles(buffer, 0, r.bytes.size()).valueOr({});
    EXPECT_EQ(r.entries.size(), raw.size());
    return r;
}

// Opens a fresh read-only buffer over the same bytes for each release.
QList<RequiredFileOutcome> release(Region& r, const QString& gameDir, const QString& resFolder) {
    QBuffer buffer(&r.bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReleaseRequiredFiles(buffer, r.entries, {gameDir, resFolder});
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // Returns "<missing>" for an absent file, so a failed comparison shows that rather than
    // matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList filesUnder(const QString& root) {
    QStringList files;
    // Includes hidden files and subfolders, so a leftover temporary file would show up.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    // Sorted so the list can be compared with a fixed expected list.
    files.sort();
    return files;
}

// Builds a one-entry zip with libzip in a temporary file and returns its bytes, with the entry
// name flagged as UTF-8.
QByteArray zipOf(const char* name, const QByteArray& content) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &error);
    zip_source_t* source =
        zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    zip_close(archive);
    return readAll(path);
}

class RecordingStatusLine : public IStatusLine {
public:
    void Print(TMessageType type, const QString& message) override {
        // Each line is the numeric message type, a space, then the text, so tests compare plain
        // strings.
        lines.append(QStringLiteral("%1 %2").arg(int(type)).arg(message));
    }
    QStringList lines;
};

} // namespace

TEST(ReleaseRequiredFiles, EveryEntryInItsPlace) {
    QTemporaryDir root;
    const QString game = root.filePath(QStringLiteral("game"));
    writeAll(game + "/keep.dll", "old keep");
    writeAll(game + "/replace.dll", "old replace");
    writeAll(game + "/guarded.dll", "old guarded");
    // 3 << 20 is 3 MiB of noise, compressed below and checked byte for byte after release.
    const QByteArray big = noise(3 << 20);
    Region r = region({
        {u"$\\sub\\", u"a.dll", "resource file"},
        {u"", u"keep.dll", "new keep", false, false},
        {u"", u"replace.dll", "new replace"},
        {u"nodata\\", u"empty.dll", {}},
        {u"pack\\", u"inner.zip", zipOf("deep/x.txt", "unpacked")},
        {u"pack\\", u"caps.ZIP", zipOf("y.txt", "stays packed")},
        {u"", u"guarded.dll", "not zlib at all", true},
        {u"z\\", u"big.bin", zlibCompress(big), true},
        {u"..\\..\\evil\\", u"evil.dll", "out"},
        {u"$..\\..\\", u"evil2.dll", "out"},
        {u"a\\..\\b\\", u"..\\..\\named.dll", "inside"},
        {u"", u"..", "no file"},
        {u"资料\\", u"说明.txt", "中文"},
    });
    const QList<RequiredFileOutcome> outcomes = release(r, game, QStringLiteral("res"));

    const struct {
        const char* target;
        bool written;
        const char* reason; // a part of it
    } expected[] = {
        {"res/sub/a.dll", true, ""},       {"keep.dll", false, "does not overwrite"},
        {"replace.dll", true, ""},         {"nodata/empty.dll", false, "no data"},
        {"pack/inner.zip", true, ""},      {"pack/caps.ZIP", true, ""},
        {"guarded.dll", false, "damaged"}, {"z/big.bin", true, ""},
        {"", false, "climbs out"},         {"", false, "climbs out"},
        {"b/named.dll", true, ""},         {"", false, "names no file"},
        {"资料/说明.txt", true, ""},
    };
    ASSERT_EQ(outcomes.size(), std::size(expected));
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        const RequiredFileOutcome& o = outcomes[i];
        EXPECT_EQ(o.target, QString::fromUtf8(expected[i].target)) << i;
        EXPECT_EQ(o.written, expected[i].written) << i;
        EXPECT_TRUE(o.reason.contains(QLatin1String(expected[i].reason)))
            << i << ": " << o.reason.toStdString();
        // A written entry never has a reason, and an unwritten one always has one.
        EXPECT_EQ(o.written, o.reason.isEmpty()) << i;
        EXPECT_TRUE(o.notes.isEmpty()) << i << ": " << o.notes.join(u';').toStdString();
    }
    EXPECT_EQ(outcomes[0].dir, "$\\sub\\");
    EXPECT_EQ(outcomes[0].name, "a.dll");

    EXPECT_EQ(readAll(game + "/res/sub/a.dll"), "resource file");
    EXPECT_EQ(readAll(game + "/keep.dll"), "old keep");
    EXPECT_EQ(readAll(game + "/replace.dll"), "new replace");
    EXPECT_EQ(readAll(game + "/guarded.dll"), "old guarded") << "bad data replaces nothing";
    EXPECT_EQ(readAll(game + "/z/big.bin"), big);
    EXPECT_EQ(readAll(game + "/pack/deep/x.txt"), "unpacked");
    EXPECT_EQ(readAll(game + QStringLiteral("/资料/说明.txt")), "中文");
    EXPECT_FALSE(QFileInfo::exists(game + "/nodata")) << "not even its folder";
    EXPECT_EQ(
        filesUnder(root.path()),
        (QStringList{"game/b/named.dll", "game/guarded.dll", "game/keep.dll", "game/pack/caps.ZIP",
                     "game/pack/deep/x.txt", "game/pack/inner.zip", "game/replace.dll",
                     "game/res/sub/a.dll", "game/z/big.bin", QStringLiteral("game/资料/说明.txt")}))
        << "nothing outside the game directory, no temporary file left";
}

// A damaged archive among the entries is reported; the entries after it still come.
TEST(ReleaseRequiredFiles, AnArchiveThatDoesNotUnpackIsANote) {
    QTemporaryDir root;
    // Cutting 30 bytes off the end removes the end record of the zip's central directory, so the
    // archive cannot be unpacked.
    QByteArray broken = zipOf("x.txt", QByteArray(4000, 'x'));
    broken.chop(30);
    Region r = region({{u"", u"broken.zip", broken}, {u"", u"after.txt", "after"}});
    const QList<RequiredFileOutcome> outcomes = release(r, root.path(), QString());
    ASSERT_EQ(outcomes.size(), 2);
    // The archive file itself is still written; the failed unpacking is its single note.
    EXPECT_TRUE(outcomes[0].written);
    EXPECT_EQ(outcomes[0].notes.size(), 1);
    EXPECT_EQ(readAll(root.filePath("after.txt")), "after");
}

// The start button's step: the .dat read afresh, the two status texts around the release.
TEST(RequiredFilesRelease, FromTheDatWithTheStatusLine) {
    QTemporaryDir root;
    DatContents contents;
    contents.record = recordWith({{ExeField::GameId, QStringLiteral("12")}});
    contents.extension = QJsonObject{{"env_key", "k"}};
    // One required file under the resource folder, holding "data".
    contents.required = {{{QStringLiteral("$\\"), QStringLiteral("x.dll"), true, true, 0}, "data"}};
    const QString dat = root.filePath(QStringLiteral("launcher.dat"));
    writeFile(dat, buildOrFail(contents));

    RecordingStatusLine status;
    RequiredFilesRelease step(status);
    const Result<QList<RequiredFileOutcome>> released =
        step.run(dat, ExeForm::Current, {root.filePath("game"), QStringLiteral("QorResource\\")});
    ASSERT_TRUE(released) << released.error().toStdString();
    ASSERT_EQ(released->size(), 1);
    EXPECT_EQ(released->at(0).target, "QorResource/x.dll");
    EXPECT_EQ(readAll(root.filePath("game/QorResource/x.dll")), "data");
    // Both lines have type 0, one printed before the release and one after it.
    EXPECT_EQ(status.lines, (QStringList{QStringLiteral("0 开始释放必备文件..."),
                                         QStringLiteral("0 释放必备文件完成...")}));

    // Without required files nothing is shown; an unreadable .dat releases nothing.
    contents.required.clear();
    writeFile(dat, buildOrFail(contents));
    status.lines.clear();
    // With no required files the run still succeeds and prints nothing.
    EXPECT_TRUE(step.run(dat, ExeForm::Current, {root.filePath("game"), QString()}));
    EXPECT_TRUE(status.lines.isEmpty());
    // A missing .dat and one too short to read both fail without printing, here with no ExeForm
    // given.
    EXPECT_FALSE(step.run(root.filePath("missing.dat"), std::nullopt, {root.path(), QString()}));
    writeFile(dat, "short");
    EXPECT_FALSE(step.run(dat, std::nullopt, {root.path(), QString()}));
    EXPECT_TRUE(status.lines.isEmpty());
}
