/*
 * Tests SeenMd5List and applyUpdateList. SeenMd5List keeps the lines of DirMd5.txt in whichever
 * encoding they were read and writes them back in that encoding with CR LF breaks. applyUpdateList
 * reads JSON list text into a TServerInfo's header fields and UpdateItems, and records some
 * entries' MD5 in the seen list. kHeader, listWith and item build the list text, and Folder gives
 * each case its own folder for DirMd5.txt. The cases cover the encoding round trip, header values,
 * MD5 deduplication that ignores letter case, which entries get recorded, and damaged or wrongly
 * shaped lists.
 */
#include "update/update_list_document.h"

#include "codec/ansi_text.h"
#include "damage.h"
#include "model/t_server_info.h"
#include "qstring_printer.h"
#include "update/seen_md5_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Reads as "<missing>" when the file cannot be opened, so an absent file never matches expected
// content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The list object's body without its braces, so listWith can add "UpdateItem" after it.
// LoginVerZip is 2 and DatVerZip is 1, so the test at 402 and 406 can show that only 1 is taken as
// a zip.
const QString kHeader = QStringLiteral(
    R"("FirstVer": "1.2.0", "FPathUrl": "http://cdn.example/patch.zip", "FPathUrlVer": "1.2.3",
       "LoginURL": "http://cdn.example/QorLogin.zip", "LoginVerFile": "QorLogin.exe",
       "LoginVerMD5": "0123456789ABCDEF0123456789ABCDEF", "LoginVerZip": 2,
       "DatURL": "http://cdn.example/QorLogin.dat", "DatVerFile": "QorLogin.dat",
       "DatVerMD5": "FEDCBA9876543210FEDCBA9876543210", "DatVerZip": 1)");

// Wraps the header and the comma-separated items into one object. An empty items string gives an
// empty array.
QString listWith(const QString& items) {
    return QStringLiteral("{%1, \"UpdateItem\": [%2]}").arg(kHeader, items);
}

QString item(const char* md5, const char* file, int downType, int zip = 0) {
    return QStringLiteral(R"({"Md5": "%1", "Url": "http://cdn.example/%2", "Path": ".\\data\\",
                              "FileName": "%2", "Zip": %3, "DownType": %4})")
        .arg(QLatin1StringView(md5), QLatin1StringView(file))
        .arg(zip)
        .arg(downType);
}

// Each Folder has its own temporary directory. Nothing creates DirMd5.txt until a test or a save
// writes it.
struct Folder {
    QTemporaryDir dir;
    QString dirMd5() const { return dir.filePath(QStringLiteral("DirMd5.txt")); }
};

} // namespace

TEST(SeenMd5List, AFileIsWrittenBackInTheEncodingItWasReadIn) {
    const QString chinese = QStringLiteral("补丁一");
    const struct {
        const char* what;
        QByteArray file;
        SeenMd5List::Encoding encoding;
    } cases[] = {
        {"ANSI", "AAA\r\n" + toAnsi(chinese) + "\r\n", SeenMd5List::Encoding::Ansi},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "AAA\r\n" +
             chinese.toUtf8() + "\r\n",
         SeenMd5List::Encoding::Utf8},
        {"UTF-16 LE with its mark",
         QByteArray("\xFF\xFE", 2) +
             QByteArray(reinterpret_cast<const char*>(
                            QStringLiteral("AAA\r\n%1\r\n").arg(chinese).utf16()),
                        (7 + chinese.size()) * 2),
         SeenMd5List::Encoding::Utf16LE},
    };
    for (const auto& c : cases) {
        const SeenMd5List list = SeenMd5List::fromBytes(c.file);
        EXPECT_EQ(list.encoding(), c.encoding) << c.what;
        EXPECT_EQ(list.lines(), (QStringList{"AAA", chinese})) << c.what;
        EXPECT_EQ(list.toBytes(), c.file) << c.what;
    }
    // UTF-16 big-endian too, and every line break becomes CR LF.
    const QByteArray bigEndian("\xFE\xFF\0A\0\n\0B\0\r\0C", 12);
    const SeenMd5List big = SeenMd5List::fromBytes(bigEndian);
    EXPECT_EQ(big.lines(), (QStringList{"A", "B", "C"}));
    // LF and lone CR both become CR LF, and the last line gains one too, giving 2 + 9 × 2 = 20
    // bytes.
    EXPECT_EQ(big.toBytes(), QByteArray("\xFE\xFF\0A\0\r\0\n\0B\0\r\0\n\0C\0\r\0\n", 20));
    // An empty line between two breaks is kept, CR LF counts as one break, and a final break adds
    // no empty line at the end.
    EXPECT_EQ(SeenMd5List::fromBytes("a\n\nb\rc\r\n").lines(), (QStringList{"a", "", "b", "c"}));

    // A new file: ANSI, no mark, CR LF.
    Folder folder;
    // Loading a file that does not exist succeeds with an empty list in ANSI.
    Result<SeenMd5List> fresh = SeenMd5List::load(folder.dirMd5());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->encoding(), SeenMd5List::Encoding::Ansi);
    fresh->add(chinese);
    fresh->add(QStringLiteral("BBB"));
    ASSERT_TRUE(fresh->save(folder.dirMd5()));
    EXPECT_EQ(readAll(folder.dirMd5()), toAnsi(chinese) + "\r\nBBB\r\n");
    // contains ignores letter case, so "bbb" finds "BBB".
    EXPECT_TRUE(fresh->contains(u"bbb"));
}

TEST(UpdateList, HeaderValuesAndNewEntries) {
    Folder folder;
    TServerInfo info;
    const UpdateListOutcome outcome = applyUpdateList(
        info,
        listWith(item("AAAA", "sys.dll", 0, 1) + "," + item("BBBB", "bg.pak", 1) + "," +
                 item("CCCC", "late.pak", 258) + "," + item("cccc", "again.pak", 1)),
        false, folder.dirMd5());
    EXPECT_EQ(outcome.read, UpdateListRead::Complete);
    EXPECT_EQ(info.FFirstVer, "1.2.0");
    EXPECT_EQ(info.FFPathUrl, "http://cdn.example/patch.zip");
    EXPECT_EQ(info.FFPathUrlVer, "1.2.3");
    EXPECT_EQ(info.FLoginVerURL, "http://cdn.example/QorLogin.zip");
    EXPECT_EQ(info.FLoginVerFile, "QorLogin.exe");
    EXPECT_EQ(info.FLoginVerMD5, "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_FALSE(info.FLoginVerZip) << "only 1 means a zip package";
    EXPECT_EQ(info.FDatVerURL, "http://cdn.example/QorLogin.dat");
    EXPECT_EQ(info.FDatVerFile, "QorLogin.dat");
    EXPECT_EQ(info.FDatVerMD5, "FEDCBA9876543210FEDCBA9876543210");
    EXPECT_TRUE(info.FDatVerZip);

    // Two entries whose MD5 differs only in case are one entry.
    ASSERT_EQ(info.UpdateItems().Count(), 3);
    const TUpdateItem& sys = *info.UpdateItems().GetItem(0);
    EXPECT_EQ(sys.Code(), "AAAA");
    EXPECT_EQ(sys.Url(), "http://cdn.example/sys.dll");
    EXPECT_EQ(sys.Path(), ".\\data\\");
    EXPECT_EQ(sys.FileName(), "sys.dll");
    EXPECT_TRUE(sys.Zip());
    EXPECT_EQ(sys.DownType(), dtSystem);
    EXPECT_EQ(sys.DownKind(), dkHttp);
    EXPECT_TRUE(sys.Enable());
    EXPECT_EQ(sys.Name(), "");
    EXPECT_EQ(info.UpdateItems().GetItem(1)->DownType(), dtBackground);
    // 258 is 256 + 2, so its low byte is 2, the value that maps to dtDownIfNeed.
    EXPECT_EQ(info.UpdateItems().GetItem(2)->DownType(), dtDownIfNeed) << "258: the low byte";
    EXPECT_EQ(info.GetSysFileCount(), 1);
    EXPECT_EQ(info.GetBgFileCount(), 1);
    EXPECT_EQ(info.GetDownIfNeedFileCount(), 1);
    // System and background files are recorded once installed (the update run does it).
    EXPECT_EQ(readAll(folder.dirMd5()), "CCCC\r\n");

    // The next list appends only what this process has not taken yet.
    applyUpdateList(info,
                    listWith(item("aaaa", "sys.dll", 0) + "," + item("DDDD", "new.pak", 1) + "," +
                             item("EEEE", "late2.pak", 2)),
                    false, folder.dirMd5());
    ASSERT_EQ(info.UpdateItems().Count(), 5);
    EXPECT_EQ(info.UpdateItems().GetItem(3)->Code(), "DDDD");
    EXPECT_EQ(readAll(folder.dirMd5()), "CCCC\r\nEEEE\r\n");
}

TEST(UpdateList, TheSeenList) {
    const struct {
        const char* what;
        QByteArray before; // DirMd5.txt, or nothing
        bool headerOnly;
        QString items;
        int newItems;
        QByteArray after;
    } cases[] = {
        {"a seen entry: nothing new, the file rewritten with the same lines", "x\nAAAA\n", false,
         item("AAAA", "a", 0), 0, "x\r\nAAAA\r\n"},
        {"an MD5 in other letter case counts as seen", "aaaa", false, item("AAAA", "a", 0), 0,
         "aaaa\r\n"},
        {"header only: entries neither taken nor recorded", "x\n", true, item("AAAA", "a", 0), 0,
         "x\n"},
        {"an empty array: the file stays as it was", "x\n", false, QString(), 0, "x\n"},
        {"no file yet", QByteArray(), false, item("AAAA", "a", 2), 1, "AAAA\r\n"},
        {"a system file is not recorded before it is installed", "x\n", false, item("AAAA", "a", 0),
         1, "x\r\n"},
    };
    for (const auto& c : cases) {
        Folder folder;
        // A null QByteArray marks the no-file case, while "aaaa" and "x\n" are written as they
        // stand.
        if (!c.before.isNull())
            writeAll(folder.dirMd5(), c.before);
        TServerInfo info;
        // Every case also checks at 466 and 467 that the header fields were read, including the
        // header-only case.
        applyUpdateList(info, listWith(c.items), c.headerOnly, folder.dirMd5());
        EXPECT_EQ(info.UpdateItems().Count(), c.newItems) << c.what;
        EXPECT_EQ(readAll(folder.dirMd5()), c.after) << c.what;
        EXPECT_EQ(info.FFirstVer, "1.2.0") << c.what;
        EXPECT_EQ(info.FDatVerMD5, "FEDCBA9876543210FEDCBA9876543210") << c.what;
    }
}

TEST(UpdateList, ADamagedListKeepsWhatWasReadBefore) {
    const auto expectUntouched = [](const TServerInfo& info, const char* what) {
        EXPECT_EQ(info.FFirstVer, "old") << what;
        EXPECT_EQ(info.FDatVerMD5, "old") << what;
        EXPECT_EQ(info.UpdateItems().Count(), 0) << what;
    };
    Folder folder;
    writeAll(folder.dirMd5(), "x\n");
    // Empty text, text that is not JSON, a JSON array and a cut-off object each leave every value
    // as it was, header fields included.
    for (const char* text : {"", "not json", "[1, 2]", "{\"FirstVer\": "}) {
        TServerInfo info;
        info.FFirstVer = info.FDatVerMD5 = QStringLiteral("old");
        applyUpdateList(info, QString::fromLatin1(text), false, folder.dirMd5());
        expectUntouched(info, text);
    }

    // "UpdateItem" not an array: the header is read, the file not written.
    TServerInfo info;
    UpdateListOutcome outcome =
        applyUpdateList(info, QStringLiteral("{%1, \"UpdateItem\": {\"Md5\": \"A\"}}").arg(kHeader),
                        false, folder.dirMd5());
    // The header is taken (FDatVerFile is set), but no entry is taken and the seen file is not
    // touched.
    EXPECT_EQ(outcome.read, UpdateListRead::WrongShape);
    EXPECT_EQ(info.FDatVerFile, "QorLogin.dat");
    EXPECT_EQ(readAll(folder.dirMd5()), "x\n");

    // An element that is no object ends the read: the entries before it stay.
    outcome = applyUpdateList(info, listWith(item("AAAA", "a", 0) + ", 7, " + item("BBBB", "b", 0)),
                              false, folder.dirMd5());
    EXPECT_EQ(outcome.read, UpdateListRead::WrongShape);
    EXPECT_EQ(info.UpdateItems().Count(), 1);
    EXPECT_EQ(readAll(folder.dirMd5()), "x\n");

    // A seen list that cannot be read stops the read before the launcher and .dat values.
    Folder blocked;
    // A folder named DirMd5.txt makes the seen list unreadable.
    ASSERT_TRUE(QDir(blocked.dir.path()).mkdir(QStringLiteral("DirMd5.txt")));
    TServerInfo stopped;
    stopped.FDatVerMD5 = QStringLiteral("old");
    outcome = applyUpdateList(stopped, listWith(item("AAAA", "a", 0)), false, blocked.dirMd5());
    EXPECT_EQ(outcome.read, UpdateListRead::SeenListUnread);
    EXPECT_FALSE(outcome.reason.isEmpty());
    // FirstVer is set while FDatVerMD5 keeps "old", so header values read before the seen list are
    // still taken.
    EXPECT_EQ(stopped.FFirstVer, "1.2.0");
    EXPECT_EQ(stopped.FDatVerMD5, "old");
    EXPECT_EQ(stopped.UpdateItems().Count(), 0);

    // Random damage never crashes.
    const QByteArray good = listWith(item("AAAA", "a", 0) + "," + item("BBBB", "b", 2)).toUtf8();
    // Each variant is applied against the same folder; the only check is that none of them
    // crashes.
    for (const QByteArray& bytes : test::damagedVariants(good, 300, 14)) {
        TServerInfo any;
        applyUpdateList(any, QString::fromUtf8(bytes), false, folder.dirMd5());
    }
}
