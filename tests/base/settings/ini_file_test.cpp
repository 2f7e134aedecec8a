/*
 * Tests IniFile against the behaviour the tests name after the private profile functions. The
 * behaviours covered are case-insensitive lookups, trimmed values, and strict integer parsing.
 * Writes must keep every untouched line and spelling, names must be stored in the ANSI code page,
 * and an independent reader (Python's configparser) must accept the written files. Each test gets
 * its own QTemporaryDir, and the helpers write ANSI bytes there before opening. The one required
 * order is: write values, then call save(), then inspect the file's bytes. The last test checks
 * that a failed save leaves the earlier file and no stray files.
 */
#include "settings/ini_file.h"

#include "codec/ansi_text.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace qor;

namespace {

// A failed open yields a visible marker instead of an empty array, so a missing file cannot pass a
// comparison with empty content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE inside a void helper only returns from the helper; the calling test keeps running
// after a failed open.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The text goes through toAnsi, as an older launcher would have stored it. The Result of open is
// dereferenced unchecked, so a freshly written file must open.
IniFile iniOf(const QTemporaryDir& dir, const QString& text) {
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    writeAll(path, toAnsi(text));
    return *IniFile::open(path);
}

} // namespace

TEST(IniFile, ReadsAsThePrivateProfileFunctionsDo) {
    QTemporaryDir dir;
    const IniFile ini = iniOf(dir, QStringLiteral("; a comment=not a key\r\n"
                                                  "[Config]\r\n"
                                                  "FullScreen = yes \r\n"
                                                  "\r\n"
                                                  "[客户端]\n"
                                                  "默认服务器=12\n"
                                                  "分辨率=12abc\n"
                                                  "窗口化=2\n"
                                                  "垂直同步=0\n"
                                                  "huge=99999999999\n"
                                                  "negative= -7\n"
                                                  "[Empty]\n"
                                                  "no key here\n"
                                                  "[config]\n"
                                                  "FullScreen=second section\n"));
    // Section and key names match regardless of case, and the value is trimmed, so "FullScreen =
    // yes " reads as "yes". The first [Config] wins over the later [config].
    EXPECT_EQ(ini.readString(u"CONFIG", u"fullscreen", "NO"), "yes");
    EXPECT_EQ(ini.readString(u"Config", u"Missing", "NO"), "NO");
    EXPECT_EQ(ini.readString(u"Missing", u"FullScreen", "NO"), "NO");
    // A line starting with ';' is a comment, so its text is neither a section nor a key.
    EXPECT_EQ(ini.readString(u"; a comment", u"", "-"), "-");

    // Each row gives a key under 客户端, the integer fallback, the expected integer, and the expected
    // readBool result with fallback true.
    const struct {
        const char16_t* key;
        int fallback;
        int integer;
        bool boolean; // read with the fallback true
    } cases[] = {
        {u"默认服务器", 0, 12, true}, {u"分辨率", 8, 8, true}, {u"窗口化", 0, 2, true},
        {u"垂直同步", 1, 0, false},   {u"huge", 5, 5, true},   {u"negative", 0, -7, true},
        {u"missing", 3, 3, true},
    };
    // Worked cases: "12abc" gives the fallback 8, because the whole value must be a number.
    // "99999999999" overflows int and gives 5. " -7" is trimmed to -7. Only "0" reads as false;
    // "2" reads as true.
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readInteger(u"客户端", c.key, c.fallback), c.integer)
            << QString::fromUtf16(c.key).toStdString();
        EXPECT_EQ(ini.readBool(u"客户端", c.key, true), c.boolean)
            << QString::fromUtf16(c.key).toStdString();
    }
    EXPECT_TRUE(ini.sectionExists(u"客户端"));
    // The queried section name is trimmed before matching, so " config " finds [Config].
    EXPECT_TRUE(ini.sectionExists(u" config "));
    // A section with no key=value line counts as absent, and a line without '=' is no key.
    EXPECT_FALSE(ini.sectionExists(u"Empty"));
    EXPECT_FALSE(ini.sectionExists(u"UerID"));
    EXPECT_TRUE(ini.valueExists(u"客户端", u"垂直同步"));
    EXPECT_FALSE(ini.valueExists(u"Empty", u"no key here"));
}

// Existing comments, blank lines and key spellings stay as they were, and every line ends in CRLF
// after save. A new key goes after the last key line of its section, before any blank line. A new
// section is appended at the end of the file.
TEST(IniFile, WritesLeaveEverythingElseAsItWas) {
    QTemporaryDir dir;
    IniFile ini = iniOf(dir, QStringLiteral("; kept comment\n"
                                            "[Config]\n"
                                            "FullScreen=NO\n"
                                            "\n"
                                            "[客户端]\n"
                                            "DefaultAccount = old\n"
                                            "# another comment\n"
                                            "Other=1\n"
                                            "\n"
                                            "[Tail]\n"
                                            "x=y"));
    // The lower-case key matches "DefaultAccount ". The file keeps the original key text and the
    // space before '=', and only the value is replaced.
    ini.writeString(u"客户端", u"defaultaccount", u"玩家一");
    ini.writeInteger(u"客户端", u"默认服务器", 12);
    // "CONFIG" finds [Config], so 窗口化=0 lands right after FullScreen rather than in a new section.
    ini.writeBool(u"CONFIG", u"窗口化", false);
    ini.writeBool(u"UerID", u"flag", true);
    // The line break inside the value is stored as two spaces (one per CR and LF), so the value
    // cannot start a new line.
    ini.writeString(u"UerID", u"pams", u"line\r\nbreak");
    ASSERT_TRUE(ini.save());
    // The final "x=y" had no line ending and gains CRLF; writeBool stores false as "0" and true as
    // "1".
    EXPECT_EQ(fromAnsi(readAll(ini.fileName())), QStringLiteral("; kept comment\r\n"
                                                                "[Config]\r\n"
                                                                "FullScreen=NO\r\n"
                                                                "窗口化=0\r\n"
                                                                "\r\n"
                                                                "[客户端]\r\n"
                                                                "DefaultAccount =玩家一\r\n"
                                                                "# another comment\r\n"
                                                                "Other=1\r\n"
                                                                "默认服务器=12\r\n"
                                                                "\r\n"
                                                                "[Tail]\r\n"
                                                                "x=y\r\n"
                                                                "[UerID]\r\n"
                                                                "flag=1\r\n"
                                                                "pams=line  break\r\n"));
}

// The file does not exist yet, so the constructor is used instead of open. save() must create it,
// with the names in ANSI bytes.
TEST(IniFile, ChineseNamesRoundTripInTheAnsiCodePage) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("青云志.ini")));
    ini.writeString(u"客户端", u"默认账号", u"玩家一号");
    ini.writeInteger(u"客户端", u"分辨率", 2);
    ASSERT_TRUE(ini.save());

    const QByteArray bytes = readAll(ini.fileName());
    EXPECT_TRUE(bytes.contains(toAnsi(u"[客户端]\r\n默认账号=玩家一号\r\n")));
    // The UTF-8 form of the section name must be absent, which proves the text was converted
    // rather than written as UTF-8.
    EXPECT_FALSE(bytes.contains(QStringLiteral("客户端").toUtf8()));
    const Result<IniFile> again = IniFile::open(ini.fileName());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->readString(u"客户端", u"默认账号", QString()), "玩家一号");
    EXPECT_EQ(again->readInteger(u"客户端", u"分辨率", 8), 2);
}

// Python reads the file as GBK, with optionxform=str so key case is kept and no interpolation.
// Every value comes back as a string, so -3 reads as "-3" and true as "1".
TEST(IniFile, PythonConfigParserReadsWhatWeWrite) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the independent reader (Python's configparser) is a program of the host";
#endif
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is needed (scripts/deps installs it)";
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("launcher.ini")));
    ini.writeString(u"Config", u"FullScreen", u"YES");
    ini.writeString(u"客户端", u"默认账号", u"玩家 one");
    ini.writeInteger(u"客户端", u"默认服务器", -3);
    ini.writeBool(u"客户端", u"垂直同步", true);
    ini.writeString(u"UerID", u"pams", u"0a1b2c3d4e5f");
    ASSERT_TRUE(ini.save());

    QProcess process;
    process.start(python,
                  {QStringLiteral("-c"),
                   QStringLiteral("import configparser, json, sys\n"
                                  "p = configparser.ConfigParser(interpolation=None)\n"
                                  "p.optionxform = str\n"
                                  "p.read(sys.argv[1], encoding='gbk')\n"
                                  "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n"),
                   ini.fileName()});
    // The process gets 30000 ms to finish; stderr is printed if it exits with a nonzero code.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(read,
              (QJsonObject{{"Config", QJsonObject{{"FullScreen", "YES"}}},
                           {QStringLiteral("客户端"),
                            QJsonObject{{QStringLiteral("默认账号"), QStringLiteral("玩家 one")},
                                        {QStringLiteral("默认服务器"), "-3"},
                                        {QStringLiteral("垂直同步"), "1"}}},
                           {"UerID", QJsonObject{{"pams", "0a1b2c3d4e5f"}}}}));
}

// The original file is written in ANSI so that a failed save can be compared byte for byte.
TEST(IniFile, AFailedWriteLeavesThePreviousFileIntact) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    const QByteArray previous = toAnsi(u"[客户端]\r\n默认账号=玩家一\r\n");

#ifdef Q_OS_UNIX
    // A file size limit makes the write fail part-way, as a full disk does: for a text larger
    // than the file's buffer and for one that waits in it until the file is flushed.
    for (const int size : {200000, 500}) {
        writeAll(path, previous);
        IniFile ini = *IniFile::open(path);
        ini.writeString(u"客户端", u"默认账号", QString(size, QLatin1Char('x')));
        // The previous limit and signal handler are saved so both can be restored after save().
        // Without SIG_IGN, SIGXFSZ's default action would end the test process.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Worked case: 200000 characters against a 4096-byte limit fail during the write, and 500
        // characters against a 100-byte limit fail at flush time.
        small.rlim_cur = size > 4096 ? 4096 : 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const Status status = ini.save();
        // Limits are restored before any assertion, so gtest output and the next loop pass are not
        // cut short.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(status) << size;
        EXPECT_EQ(readAll(path), previous) << size;
        // QDir::Hidden also lists dot files, so a leftover temporary file would show up here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("settings.ini")}); // no partial file left behind
    }
#endif

    // Saving into a folder that does not exist fails.
    IniFile nowhere(dir.filePath(QStringLiteral("missing-folder/settings.ini")));
    nowhere.writeBool(u"a", u"b", true);
    EXPECT_FALSE(nowhere.save());
    // open fails on a directory but succeeds on an absent file, which acts as an empty settings
    // file.
    EXPECT_FALSE(IniFile::open(dir.path())); // a folder is no file
    EXPECT_TRUE(IniFile::open(dir.filePath(QStringLiteral("absent.ini"))));
}
