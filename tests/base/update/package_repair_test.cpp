// Repair from a package's central directory: the reader's doubts, and the repair itself
// against qordev (what it fetches, and when it gives way to the full download).
#include "net/http_access.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/package_repair.h"
#include "update/unzip_to_dir.h"
#include "update/zip_directory.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::test;

namespace {

// Reads four bytes at `at` as a little-endian number, the order ZIP stores them in; bytes 10 27 00
// 00 give 10000.
quint32 le32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}
// Writes the low two bytes of value at `at`, lowest byte first.
void put16(QByteArray& bytes, qsizetype at, quint64 value) {
    for (int i = 0; i < 2; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}
// The four-byte form of put16.
void put32(QByteArray& bytes, qsizetype at, quint64 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}
// The eight-byte little-endian form of value, used for the ZIP64 records.
QByteArray le64(quint64 value) {
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The last end-of-central-directory signature, so earlier matches inside entry data are passed
// over.
qsizetype endRecord(const QByteArray& zip) {
    return zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
}
// Offset of the n-th central directory entry.
qsizetype directoryEntry(const QByteArray& zip, int n) {
    // The directory's start offset sits 16 bytes into the end record. Each entry is 46 fixed bytes
    // plus its name, extra field and comment, whose lengths sit at 28, 30 and 32.
    qsizetype at = qsizetype(le32(zip, endRecord(zip) + 16));
    for (int i = 0; i < n; ++i)
        at += 46 + quint16(zip[at + 28] | zip[at + 29] << 8) +
              quint16(zip[at + 30] | zip[at + 31] << 8) + quint16(zip[at + 32] | zip[at + 33] << 8);
    return at;
}

// The same archive with ZIP64 end records, as a writer of large archives leaves it; `shift`
// puts the record's directory offset elsewhere.
QByteArray withZip64End(const QByteArray& zip, qint64 shift = 0) {
    const qsizetype end = endRecord(zip);
    // The entry count at 10, the directory size at 12 and the directory offset at 16 of the end
    // record are copied into the ZIP64 record.
    const quint64 entries = quint8(zip[end + 10]) | quint8(zip[end + 11]) << 8;
    const quint64 size = le32(zip, end + 12);
    const quint64 offset = le32(zip, end + 16);
    QByteArray out = zip.first(end);
    const quint64 recordAt = quint64(out.size());
    // The ZIP64 end record: its length of 44 bytes after the size field, two version fields, two
    // zero disk numbers, both entry counts, the directory size, and the offset moved by shift.
    out += QByteArray("PK\x06\x06", 4) + le64(44) + QByteArray("\x2d\x00\x2d\x00", 4) +
           QByteArray(8, '\0') + le64(entries) + le64(entries) + le64(size) +
           le64(offset + quint64(shift));
    // The locator, which gives the ZIP64 record's position and one disk in all.
    out += QByteArray("PK\x06\x07", 4) + QByteArray(4, '\0') + le64(recordAt) +
           QByteArray("\x01\x00\x00\x00", 4);
    QByteArray record = zip.sliced(end);
    // The all-ones counts and offset in the old end record send readers to the ZIP64 values.
    put16(record, 8, 0xFFFF);
    put16(record, 10, 0xFFFF);
    put32(record, 16, 0xFFFFFFFF);
    return out + record;
}

Result<QList<ZipDirectoryEntry>> directoryOf(const QByteArray& zip) {
    // Locates the directory in the whole archive held in memory (start 0, length its size), then
    // reads only that slice.
    const Result<ZipDirectoryPlace> place = locateZipDirectory(zip, 0, zip.size());
    if (!place)
        return fail(place.error());
    return readZipDirectory(QByteArrayView(zip).sliced(place->offset, place->size), *place);
}

// Four entries in two folder depths, which the fixture unpacks as the game folder.
const QList<qor::test::ZipEntry> kClient = {
    {"QorVelto/GameClient.exe", randomBytes(150000, 1)},
    {"QorVelto/data/map.bin", packageBytes(300000)},
    {"QorVelto/ui/readme.txt", "read me\r\n"},
    {"QorVelto/sound.bin", randomBytes(40000, 2)},
};

} // namespace

TEST(ZipDirectory, ReadsEveryEntryWhereTheArchiveHasIt) {
    const QByteArray zip = zipBytes(kClient);
    // The plain end record and its ZIP64 form must give the same entries.
    for (const QByteArray& archive : {zip, withZip64End(zip)}) {
        const Result<QList<ZipDirectoryEntry>> entries = directoryOf(archive);
        ASSERT_TRUE(entries) << entries.error().toStdString();
        ASSERT_EQ(entries->size(), kClient.size());
        for (qsizetype i = 0; i < kClient.size(); ++i) {
            const ZipDirectoryEntry& entry = entries->at(i);
            EXPECT_EQ(entry.name, QString::fromUtf8(kClient[i].name));
            EXPECT_EQ(entry.size, kClient[i].content.size());
            // The ZIP64 copy keeps every entry at the same offset, since only its end records
            // differ. Offsets into the original archive therefore hold for both.
            EXPECT_EQ(zip.mid(entry.headerOffset, 4), QByteArray("PK\x03\x04", 4));
            // The range ends where the next local header or the directory begins.
            const qint64 next = i + 1 < kClient.size() ? entries->at(i + 1).headerOffset
                                                       : le32(zip, endRecord(zip) + 16);
            EXPECT_EQ(entry.rangeEnd, next);
        }
    }
}

TEST(ZipDirectory, AnythingThatDoesNotAddUpIsRefused) {
    const QByteArray zip = zipBytes(kClient);
    // Offset of the second entry's directory record, which several cases alter.
    const qsizetype second = directoryEntry(zip, 1);
    struct Case {
        const char* name;
        std::function<QByteArray()> archive;
    } cases[] = {
        {"not a zip", [] { return randomBytes(5000, 9); }},
        {"an entry overlapping the one before",
         [&] {
             QByteArray bytes = zip;
             // A local header offset of 10 puts the second entry inside the first one's data.
             put32(bytes, second + 42, 10);
             return bytes;
         }},
        {"a packed size beyond the archive",
         [&] {
             QByteArray bytes = zip;
             // A packed size near 2 GiB, far past the archive's end.
             put32(bytes, second + 20, 0x7FFFFFF0);
             return bytes;
         }},
        {"a directory offset beyond the archive",
         [&] {
             QByteArray bytes = zip;
             // A directory said to start 100 bytes past the archive's end.
             put32(bytes, endRecord(zip) + 16, quint64(zip.size()) + 100);
             return bytes;
         }},
        {"more entries than the directory holds",
         [&] {
             QByteArray bytes = zip;
             // Counts one above the four entries the directory holds, for this disk and in all.
             put16(bytes, endRecord(zip) + 8, kClient.size() + 1);
             put16(bytes, endRecord(zip) + 10, kClient.size() + 1);
             return bytes;
         }},
        {"a ZIP64 record that disagrees", [&] { return withZip64End(zip, 46); }},
        {"an encrypted entry",
         [&] {
             QByteArray bytes = zip;
             // Bit 0 of the general-purpose flags marks an entry as encrypted.
             bytes[second + 8] = char(bytes[second + 8] | 1);
             return bytes;
         }},
        {"a name given twice",
         [] {
             // Both names are six bytes, so replacing them in local headers and directory alike
             // keeps every length and offset. Only the duplicate name is left to refuse.
             return zipBytes({{"ab.bin", "1"}, {"xy.bin", "2"}}).replace("xy.bin", "ab.bin");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = c.archive();
        const Result<QList<ZipDirectoryEntry>> entries = directoryOf(archive);
        EXPECT_FALSE(entries);
    }
    // A tail that is not the end of the archive is no ground to read it.
    EXPECT_FALSE(locateZipDirectory(QByteArrayView(zip).first(zip.size() - 1), 0, zip.size()));
}

namespace {

constexpr const char* kPath = "/full.zip";

class PackageRepair : public ::testing::Test {
protected:
    // The game folder and a fresh copy are unpacked from the same package. Tests damage only the
    // game folder and compare it against the fresh one.
    PackageRepair() {
        gameDir_ = dir_.filePath("game") + '/';
        freshDir_ = dir_.filePath("fresh") + '/';
        EXPECT_TRUE(UnzipToDir(hostFile(zip_), gameDir_));
        EXPECT_TRUE(UnzipToDir(hostFile(zip_), freshDir_));
    }

    // Writes bytes to name in the test folder; full.zip is the package qordev serves first.
    QString hostFile(const QByteArray& bytes, const QString& name = "full.zip") const {
        return writeBytes(dir_.filePath(name), bytes);
    }
    // qordev serves full.zip as the first version and any further paths after it, with faults
    // given per request.
    QJsonObject config(const QJsonArray& faults = {}, const QStringList& more = {}) const {
        QStringList versions{dir_.filePath("full.zip")};
        versions += more;
        return packageConfig(kPath, versions, faults);
    }
    RepairReport repair(const QordevRunner& dev) {
        HttpAccess http;
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        // Records each phase report with its file and byte counts, so tests can check what the
        // fetch phase covered.
        const RepairMonitor monitor{[this](RepairPhase phase, int files, qint64 bytes) {
                                        phases.append({phase, files, bytes});
                                    },
                                    done, total};
        // Repairs gameDir_ from the package URL, leaving the last two fields empty and null.
        return repairFromPackage(http, {QUrl(dev.url(kPath)), gameDir_, {}, nullptr}, monitor);
    }

    // Every file below the folder, relative, with its bytes.
    static QStringList ranges(const QordevRunner& dev) {
        // The Range header of each request to the package, in the order qordev received them.
        QStringList list;
        for (const QJsonObject& request : dev.requests(kPath))
            list.append(request["headers"].toObject()["Range"].toString());
        return list;
    }

    struct Phase {
        RepairPhase phase;
        int files;
        qint64 bytes;
    };
    QList<Phase> phases;
    QTemporaryDir dir_;
    QString gameDir_;
    QString freshDir_;
    const QByteArray zip_ = zipBytes(kClient);
};

} // namespace

TEST_F(PackageRepair, FetchesOnlyTheDamagedAndMissingEntriesAndLeavesOtherFilesAlone) {
    QordevRunner dev(config());
    // Same size but other bytes, so the damage shows only in the content, and the entry is still
    // marked damaged.
    writeBytes(gameDir_ + "QorVelto/data/map.bin", packageBytes(300000, 1)); // same size
    QFile::remove(gameDir_ + "QorVelto/ui/readme.txt");
    // A file the package does not have, which the repair must leave alone.
    writeBytes(gameDir_ + "QorVelto/extra.txt", "the player's own");

    const RepairReport report = repair(dev);
    ASSERT_EQ(report.outcome, RepairOutcome::Repaired) << report.reason.toStdString();
    QStringList states;
    // The state is 0 for the untouched entries, 1 for the removed file and 2 for the changed one.
    for (const RepairedEntry& entry : report.entries)
        states << QStringLiteral("%1 %2").arg(entry.path).arg(int(entry.state));
    EXPECT_EQ(states, (QStringList{"QorVelto/GameClient.exe 0", "QorVelto/data/map.bin 2",
                                   "QorVelto/ui/readme.txt 1", "QorVelto/sound.bin 0"}));
    EXPECT_EQ(report.fetchedFiles, 2);

    // The directory (the whole small archive's tail), then exactly the two entries' ranges.
    const Result<QList<ZipDirectoryEntry>> entries = directoryOf(zip_);
    ASSERT_TRUE(entries);
    const auto rangeOf = [](const ZipDirectoryEntry& e) {
        // An inclusive HTTP range from the local header to the byte before rangeEnd. For example,
        // a header at 150100 and a rangeEnd of 450200 give "bytes=150100-450199".
        return QStringLiteral("bytes=%1-%2").arg(e.headerOffset).arg(e.rangeEnd - 1);
    };
    // The first request takes the last 131072 bytes, which here cover the whole directory.
    EXPECT_EQ(ranges(dev),
              (QStringList{"bytes=-131072", rangeOf(entries->at(1)), rangeOf(entries->at(2))}));
    EXPECT_LT(report.fetchedBytes, zip_.size());
    // The third phase report carries the two fetched files and the sum of their range bytes.
    ASSERT_EQ(phases.size(), 3);
    EXPECT_EQ(phases[2].files, 2);
    EXPECT_EQ(phases[2].bytes, entries->at(1).rangeBytes() + entries->at(2).rangeBytes());

    QMap<QString, QByteArray> expected = fileTree(freshDir_);
    expected.insert("QorVelto/extra.txt", "the player's own");
    // The repaired folder equals the fresh unpack plus the player's own file.
    EXPECT_TRUE(fileTree(gameDir_) == expected);
}

TEST_F(PackageRepair, AnIntactClientFetchesOnlyTheDirectory) {
    // A package well above the 131072-byte tail, so fetching the tail alone is less than the whole
    // package.
    const QByteArray big = zipBytes(
        {{"QorVelto/big.bin", randomBytes(400000, 3)}, {"QorVelto/more.bin", randomBytes(100, 4)}});
    hostFile(big);
    ASSERT_TRUE(UnzipToDir(hostFile(big), gameDir_));
    QordevRunner dev(config());
    const RepairReport report = repair(dev);
    EXPECT_EQ(report.outcome, RepairOutcome::Intact) << report.reason.toStdString();
    EXPECT_EQ(report.fetchedFiles, 0);
    EXPECT_EQ(ranges(dev), QStringList{"bytes=-131072"});
    // Exactly the tail's bytes are counted, though the package is larger.
    EXPECT_EQ(report.fetchedBytes, 131072);
}

TEST_F(PackageRepair, GivesWayToTheFullDownloadWhenTheWayCannotBeTrusted) {
    QByteArray overlapping = zip_;
    // A local header offset of 5 makes the third entry overlap the first.
    put32(overlapping, directoryEntry(zip_, 2) + 42, 5);
    // A second version qordev can switch to for the "changed" case.
    const QString otherVersion = writeBytes(dir_.filePath("v2.zip"), zipBytes({{"a", "b"}}));
    struct Case {
        const char* name;
        QByteArray package;
        QJsonArray faults;
        const char* reason;
    } cases[] = {
        {"a server that ignores Range", zip_, {QJsonObject{{"ignore_range", true}}}, "ranges"},
        {"a package that changed after its directory was read",
         zip_,
         {QJsonObject{}, QJsonObject{{"version", 1}}},
         "changed"},
        {"a doubtful directory", overlapping, {}, "doubtful"},
        {"a package that is not a zip", randomBytes(200000, 5), {}, "not a zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces full.zip with its package before qordev starts.
        hostFile(c.package);
        // Removed so that a repair that went ahead would have brought it back.
        QFile::remove(gameDir_ + "QorVelto/sound.bin");
        QordevRunner dev(config(c.faults, {otherVersion}));
        const RepairReport report = repair(dev);
        EXPECT_EQ(report.outcome, RepairOutcome::FullDownload);
        EXPECT_TRUE(report.reason.contains(QLatin1StringView(c.reason)))
            << report.reason.toStdString();
        // sound.bin is still missing, so the repair installed nothing before giving way.
        EXPECT_FALSE(QFile::exists(gameDir_ + "QorVelto/sound.bin"));
    }
}

TEST_F(PackageRepair, AnEntryThatDoesNotCheckOutIsNotInstalled) {
    // The data of the last entry damaged where the directory cannot see it.
    const Result<QList<ZipDirectoryEntry>> entries = directoryOf(zip_);
    ASSERT_TRUE(entries);
    QByteArray damaged = zip_;
    const ZipDirectoryEntry& sound = entries->at(3);
    // Skips the local header's 30 fixed bytes and the name, so the flipped bits land in the
    // entry's packed data.
    damaged[sound.headerOffset + 30 + sound.nameBytes + 100] ^= 0x55;
    hostFile(damaged);
    writeBytes(gameDir_ + "QorVelto/sound.bin", "old");
    QordevRunner dev(config());
    const RepairReport report = repair(dev);
    EXPECT_EQ(report.outcome, RepairOutcome::Failed);
    EXPECT_TRUE(report.reason.contains("sound.bin")) << report.reason.toStdString();
    // The old file is kept and not replaced by the bad data.
    EXPECT_EQ(readBytes(gameDir_ + "QorVelto/sound.bin"), "old");
    // No temporary ".qor-unzip-*" file is left in the folder.
    EXPECT_EQ(QDir(gameDir_ + "QorVelto").entryList({".qor-unzip-*"}, QDir::Files | QDir::Hidden),
              QStringList());
}
