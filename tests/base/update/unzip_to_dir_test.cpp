/*
 * Tests unsafeEntryReason, UnzipToDir and unzipBufferToDir on archives built here with libzip.
 * makeZip writes each ZipEntry in list order, and readAll and filesUnder read back what the unzip
 * left on disk. The cases check five things: which entry names are refused, that refused entries
 * are skipped while the rest still unpack, that raw and UTF-8 names decode to the same text, that
 * existing files are overwritten with progress reported per file, and that damaged archives fail
 * without replacing files or writing outside the destination.
 */
#include "update/unzip_to_dir.h"

#include "codec/ansi_text.h"
#include "damage.h"
#include "qstring_printer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

using namespace qor;

namespace {

// One entry of a test archive. The name bytes go to libzip unchanged together with the encoding
// flag, and content is ignored when directory is set.
struct ZipEntry {
    QByteArray name; // as stored
    QByteArray content;
    zip_flags_t encoding = ZIP_FL_ENC_UTF_8; // ZIP_FL_ENC_CP437: stored raw, no UTF-8 flag
    bool directory = false;
};

// Written with libzip; content is deflated.
bool makeZip(const QString& path, const QList<ZipEntry>& entries) {
    // ZIP_TRUNCATE replaces any archive already at the path, so each call starts from an empty
    // archive.
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipEntry& e : entries) {
        zip_int64_t index;
        if (e.directory) {
            index = zip_dir_add(archive, e.name.constData(), e.encoding);
        } else {
            // Passing 0 as freep means libzip will not free the buffer. The data is read from the
            // caller's list when zip_close runs, and that list outlives this call.
            zip_source_t* source = zip_source_buffer(archive, e.content.constData(),
                                                     zip_uint64_t(e.content.size()), 0);
            index = zip_file_add(archive, e.name.constData(), source, e.encoding);
            // The archive owns the source only after a successful add, so a failed add must free
            // the source here.
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            // zip_discard closes without writing, so a failed build leaves no half-written
            // archive, and the false result stops the caller's ASSERT.
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A missing file reads as the marker "<missing>" rather than as empty bytes, so a test that
    // expects an empty file cannot pass when the file was never written.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesUnder(const QString& root) {
    QStringList files;
    // Hidden entries and subfolders are included, so a dot file or a folder created anywhere under
    // root appears. Paths are made relative to root and sorted so the lists can be compared
    // exactly.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// An empty reason means the name is kept. Either slash counts as a separator, and any whole ".."
// component is refused even when it stays inside, as in "a\\..\\b". A ".." that is only part of a
// component, as in "..foo", is allowed. A letter followed by a colon counts as a drive ("c:x"),
// while a leading colon alone does not.
TEST(UnzipToDir, EntryNamesThatLeaveTheDestination) {
    const struct {
        const char16_t* name;
        bool safe;
    } cases[] = {
        {u"a/b.txt", true},     {u"a\\b.txt", true},  {u"a/./b", true},
        {u"..foo/bar..", true}, {u"../x", false},     {u"..\\x", false},
        {u"a/../../x", false},  {u"a\\..\\b", false}, {u"..", false},
        {u"/abs", false},       {u"\\abs", false},    {u"\\\\server\\share\\x", false},
        {u"C:\\x", false},      {u"c:x", false},      {u"", false},
    };
    // The name is streamed with each failure, so a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(unsafeEntryReason(QString::fromUtf16(c.name)).isEmpty(), c.safe)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(UnzipToDir, EscapingEntriesAreSkippedAndTheRestUnpacks) {
    QTemporaryDir root;
    // Run from inside the scratch folder, so that a name taken as relative to the working folder
    // shows up in the listing below.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    const QString dest = root.filePath(QStringLiteral("dest"));
    // The scratch folder's own absolute path is used as an entry name. It begins with '/' on Unix
    // and with a drive on Windows.
    const QByteArray absolute = QFile::encodeName(root.filePath(QStringLiteral("absolute.txt")));
    const QString zip = root.filePath(QStringLiteral("escape.zip"));
    // The five escaping names come first, so they fill skipped[0] through skipped[4] in archive
    // order. The directory entry "empty/" creates a folder but does not appear among the written
    // files.
    ASSERT_TRUE(makeZip(zip, {{"../x", "out"},
                              {absolute, "out"},
                              {"C:\\x", "out"},
                              {"a/../../x2", "out"},
                              {"..\\y", "out"},
                              {"ok/inside.txt", "in"},
                              {"empty/", {}, ZIP_FL_ENC_UTF_8, true},
                              {"win\\style.txt", "win"},
                              {":colon/:name", "colon"}}));

    const Result<UnzipReport> report = UnzipToDir(zip, dest);
    ASSERT_TRUE(report) << report.error().toStdString();
    QDir::setCurrent(previous);
    // Written files keep archive order, and the backslash in "win\\style.txt" comes back as '/'.
    EXPECT_EQ(report->written, (QStringList{"ok/inside.txt", "win/style.txt", ":colon/:name"}));
    ASSERT_EQ(report->skipped.size(), 5);
    EXPECT_EQ(report->skipped[0].name, "../x");
    // The folder's own absolute name: on Windows it begins with its drive.
    EXPECT_EQ(report->skipped[1].reason,
              absolute.startsWith('/') ? "the name is absolute" : "the name has a drive");
    EXPECT_EQ(report->skipped[2].reason, "the name has a drive");
    // The whole scratch tree holds only the destination and the archive. No x, x2, y or
    // absolute.txt exists anywhere, including the working folder, which here is root itself.
    EXPECT_EQ(filesUnder(root.path()),
              (QStringList{"dest", "dest/:colon", "dest/:colon/:name", "dest/empty", "dest/ok",
                           "dest/ok/inside.txt", "dest/win", "dest/win/style.txt", "escape.zip"}));
    EXPECT_EQ(readAll(dest + "/win/style.txt"), "win");
}

TEST(UnzipToDir, NamesInTheAnsiCodePageAndInUtf8) {
    QTemporaryDir root;
    const QString zip = root.filePath(QStringLiteral("names.zip"));
    // The first and third names are stored as raw bytes without the UTF-8 flag, the first using a
    // backslash separator. The second is UTF-8 with the flag set.
    ASSERT_TRUE(makeZip(zip, {{toAnsi(u"资料\\说明.txt"), "gbk", ZIP_FL_ENC_CP437},
                              {QStringLiteral("更新/日志.txt").toUtf8(), "utf8", ZIP_FL_ENC_UTF_8},
                              {"plain.txt", "ascii", ZIP_FL_ENC_CP437}}));
    const QString dest = root.filePath(QStringLiteral("dest"));
    const Result<UnzipReport> report = UnzipToDir(zip, dest);
    ASSERT_TRUE(report) << report.error().toStdString();
    // The raw name comes back as the same text that toAnsi encoded, with its backslash turned into
    // '/', and the flagged UTF-8 name decodes to the same result.
    EXPECT_EQ(report->written, (QStringList{QStringLiteral("资料/说明.txt"),
                                            QStringLiteral("更新/日志.txt"), "plain.txt"}));
    EXPECT_EQ(readAll(dest + QStringLiteral("/资料/说明.txt")), "gbk");
    EXPECT_EQ(readAll(dest + QStringLiteral("/更新/日志.txt")), "utf8");
}

TEST(UnzipToDir, OverwritesAndReportsProgressPerFile) {
    QTemporaryDir root;
    const QString dest = root.filePath(QStringLiteral("dest"));
    // The old file is 5,000,000 bytes against 1,500,000 new ones, so the exact comparison at 155
    // also shows the old tail was removed rather than left past the new end.
    ASSERT_TRUE(QDir().mkpath(dest + "/deep/er"));
    QFile old(dest + "/deep/er/file.bin");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000000, 'o'));
    old.close();

    QByteArray big(1500000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 % 251);
    const QString zip = root.filePath(QStringLiteral("update.zip"));
    ASSERT_TRUE(makeZip(zip, {{"deep/er/file.bin", big}, {"small.txt", "s"}}));

    QList<UnzipProgress> steps;
    const Result<UnzipReport> report =
        UnzipToDir(zip, dest, [&steps](const UnzipProgress& p) { steps.append(p); });
    ASSERT_TRUE(report) << report.error().toStdString();
    EXPECT_EQ(readAll(dest + "/deep/er/file.bin"), big);
    ASSERT_GE(steps.size(), 4);
    EXPECT_EQ(steps.front().name, "deep/er/file.bin");
    // The first step starts the first file with done 0 and carries the archive's entry count, 2.
    EXPECT_EQ(steps.front().done, 0);
    EXPECT_EQ(steps.front().entryCount, 2);
    // The loop walks the big file's steps until the first step for another name. Done must never
    // fall, total must always be the file's uncompressed size, and the last step must equal that
    // size.
    qint64 last = -1;
    for (const UnzipProgress& p : steps) {
        if (p.name != "deep/er/file.bin")
            break;
        EXPECT_GE(p.done, last);
        EXPECT_EQ(p.total, big.size());
        last = p.done;
    }
    EXPECT_EQ(last, big.size());
    // small.txt ends with done 1, its whole one-byte size.
    EXPECT_EQ(steps.back().name, "small.txt");
    EXPECT_EQ(steps.back().done, 1);
}

TEST(UnzipToDir, DamagedArchivesFailWithoutHarm) {
    QTemporaryDir root;
    // A missing archive file and bytes that are not an archive both give a failed Result.
    EXPECT_FALSE(UnzipToDir(root.filePath(QStringLiteral("missing.zip")), root.path()));
    EXPECT_FALSE(unzipBufferToDir("not a zip archive at all", root.filePath("x")));

    // A stored entry whose bytes no longer match its checksum: the file it would replace stays.
    const QString zip = root.filePath(QStringLiteral("stored.zip"));
    const QByteArray content(4000, 'c');
    {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE, &error);
        zip_source_t* source = zip_source_buffer(archive, content.constData(), 4000, 0);
        const zip_int64_t index = zip_file_add(archive, "file.txt", source, 0);
        // The entry is stored uncompressed, so its 4000 'c' bytes lie contiguously in the archive
        // file and can be found at 190.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(archive), 0);
    }
    QByteArray archive = readAll(zip);
    // The local header comes before the data, so a found offset is above 0.
    const qsizetype data = archive.indexOf(content.left(100));
    ASSERT_GT(data, 0);
    // Changing one byte in the middle of the data leaves every header readable, so only the
    // checksum check can catch the damage.
    archive[data + 2000] = 'X';
    const QString dest = root.filePath(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(dest));
    QFile before(dest + "/file.txt");
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("previous");
    before.close();
    const Result<UnzipReport> report = unzipBufferToDir(archive, dest);
    ASSERT_FALSE(report);
    EXPECT_TRUE(report.error().contains("file.txt")) << report.error().toStdString();
    EXPECT_EQ(readAll(dest + "/file.txt"), "previous");
    // Apart from the untouched old file, nothing is left in the destination: no partial or
    // temporary copy.
    EXPECT_EQ(filesUnder(dest), QStringList{"file.txt"});

    // Random damage never crashes and never writes outside the destination.
    const QString good = root.filePath(QStringLiteral("good.zip"));
    ASSERT_TRUE(
        makeZip(good, {{"a/b.txt", QByteArray(3000, 'b')}, {"c.txt", "c"}, {"d/", {}, 0, true}}));
    const QByteArray goodBytes = readAll(good);
    int failures = 0;
    for (const QByteArray& bytes : test::damagedVariants(goodBytes, 300, 5)) {
        QTemporaryDir scratch;
        const QString out = scratch.filePath(QStringLiteral("out"));
        // A variant may still unpack when its damage does no harm, so only failures are counted.
        failures += unzipBufferToDir(bytes, out).ok() ? 0 : 1;
        const QStringList files = filesUnder(scratch.path());
        // Whatever a variant did, every path left in its scratch folder must be out itself or lie
        // under it.
        for (const QString& file : files)
            EXPECT_TRUE(file == "out" || file.startsWith("out/")) << file.toStdString();
    }
    // At least one variant must fail, which shows the damage actually reached the reader.
    EXPECT_GT(failures, 0);
}
