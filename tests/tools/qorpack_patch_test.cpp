// qorpack patch build and patch check, and a built patch installed by the update window.
#include "closing_upgrade_windows.h"
#include "codec/ansi_text.h"
#include "damage.h"
#include "package_fixture.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"
#include "update/unzip_to_dir.h"
#include "update/upgrade_window_flow.h"
#include "update/version_record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <map>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace qor;
using namespace qor::test;

namespace {

// Runs the built qorpack as a child process and returns its exit code and its captured stdout and
// stderr.
ToolRun qorpack(const QStringList& args) {
    return runTool(builtProgram("qorpack"), args);
}

// Commands print one JSON object per line with the summary last; trimming first drops the final
// newline, so that split does not end on an empty piece.
QJsonObject lastLine(const QByteArray& out) {
    return QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
}

struct ClientFile {
    QString path;
    QByteArray content;
    bool executable = false;
};

// Two versions of a client: the executable grows, the ini file keeps its size but not its
// bytes, two files come new (one in a new folder, one with a Chinese name), two stay.
QList<ClientFile> clientVersion(int version) {
    // The executable is 300001 bytes in version 1 and 300002 in version 2. Both ini texts are 26
    // bytes: "[Config]\r\n" is 10 and "FullScreen=YES\r\n" or "FullScreen=NO!\r\n" is 16.
    QList<ClientFile> files = {
        {"QorVelto/GameClient.exe", packageBytes(300000 + version, version), true},
        {"QorVelto/libcrypto-1_1.dll", "crypto\r\n"},
        {"QorVelto/ui/readme.txt", "demo client marker\r\n"},
        {"QorVelto/ini/launcher.ini",
         version == 1 ? "[Config]\r\nFullScreen=YES\r\n" : "[Config]\r\nFullScreen=NO!\r\n"},
    };
    if (version == 2) {
        files.append({"QorVelto/ui/skin/start.png", randomBytes(70000, 5)});
        // "说明" is two 3-byte characters in UTF-8, so with CRLF the file is 8 bytes, the size the
        // build report gives.
        files.append({QStringLiteral("QorVelto/ui/说明.txt"), "说明\r\n"});
    }
    return files;
}

// Sets explicit permissions equal to 0644, or 0755 for executables, so the execute bit the archive
// records does not depend on the umask. The ASSERTs return from this function only, and the
// fixture keeps going.
void writeClient(const QString& root, const QList<ClientFile>& files) {
    for (const ClientFile& file : files) {
        const QString path = root + '/' + file.path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        writeBytes(path, file.content);
        QFile::Permissions permissions =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        if (file.executable)
            permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(path, permissions));
    }
}

struct ZipItem {
    QByteArray name; // as stored
    QByteArray content;
    // The mode goes into the high 16 bits of the zip external attributes, the usual place for a
    // Unix mode when the host system is Unix.
    zip_uint32_t mode = 0; // Unix mode; 0: no Unix attributes
    // Lets a test store a name in a legacy encoding by flagging it CP437 instead of UTF-8.
    zip_flags_t encoding = ZIP_FL_ENC_UTF_8;
};

// Written with libzip here, so that the tool's own archive code is not its reference.
void writeZip(const QString& path, const QList<ZipItem>& items) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_TRUE(archive) << code;
    for (const ZipItem& item : items) {
        // With freep 0, libzip does not free the buffer; it reads from item.content until
        // zip_close, which runs while items is still alive.
        zip_source_t* source = zip_source_buffer(archive, item.content.constData(),
                                                 zip_uint64_t(item.content.size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, item.name.constData(), source, item.encoding);
        ASSERT_GE(index, 0) << item.name.constData();
        // Without a mode the entry keeps libzip's default attributes, so the reader sees no Unix
        // mode.
        if (item.mode)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             item.mode << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// The full package of a client version: the zip of its folder.
void writeFullPackage(const QString& path, const QList<ClientFile>& files) {
    QList<ZipItem> items;
    for (const ClientFile& file : files)
        items.append({file.path.toUtf8(), file.content, file.executable ? 0100755u : 0100644u});
    writeZip(path, items);
}

struct Archived {
    QByteArray content;
    zip_uint32_t mode = 0;
    bool deflated = false;
    bool unixMode = false;
};

// Entries are keyed by name, so iterating the map gives names in sorted order, not archive order.
// ZIP_CHECKCONS makes libzip check the archive's consistency when opening it.
std::map<QString, Archived> readArchive(const QString& path) {
    std::map<QString, Archived> entries;
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    EXPECT_TRUE(archive) << path.toStdString() << ": libzip error " << code;
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        Archived& entry = entries[QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0))];
        entry.deflated = stat.comp_method == ZIP_CM_DEFLATE;
        zip_uint8_t system = 0;
        // The stored attributes hold the Unix mode in their high 16 bits; shifting right by 16
        // below leaves, for example, 0100755.
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &entry.mode);
        entry.unixMode = system == ZIP_OPSYS_UNIX;
        entry.mode >>= 16;
        entry.content.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, entry.content.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
    }
    // zip_discard closes the archive without writing anything back to the file.
    zip_discard(archive);
    return entries;
}

// Every file below `root` (leftovers of an unpack included), by its size, digest and
// execute bit.
std::map<QString, QString> treeOf(const QString& root) {
    std::map<QString, QString> tree;
    // Hidden and system files are included so that leftovers an unpack leaves behind also make the
    // trees differ.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QByteArray bytes = readBytes(info.filePath());
        tree[QDir(root).relativeFilePath(info.filePath())] =
            QStringLiteral("%1 bytes %2%3")
                .arg(bytes.size())
                .arg(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12))
                .arg(info.isExecutable() ? " exec" : "");
    }
    return tree;
}

// Each test gets a fresh temporary folder with version 1 under old and version 2 under new;
// patch.zip is the output path in the same folder.
class PatchBuild : public ::testing::Test {
protected:
    PatchBuild() {
        writeClient(oldDir(), clientVersion(1));
        writeClient(newDir(), clientVersion(2));
    }
    QString oldDir() const { return dir_.filePath("old"); }
    QString newDir() const { return dir_.filePath("new"); }
    QString patch() const { return dir_.filePath("patch.zip"); }
    ToolRun build() const { return qorpack({"patch", "build", oldDir(), newDir(), "-o", patch()}); }

    QTemporaryDir dir_;
};

} // namespace

// retired.pak exists only in the old folder, so it counts as removed, but it is not in the archive
// and draws a warning on stderr.
TEST_F(PatchBuild, WritesTheNewAndChangedFilesWithALinePerFile) {
    writeBytes(oldDir() + "/QorVelto/retired.pak", "gone in the new version");
    const ToolRun run = build();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Per-file lines come in path order. The unchanged dll and readme are left out, and the ini
    // counts as changed although its size of 26 is unchanged.
    const QByteArray files =
        R"({"path":"QorVelto/GameClient.exe","bytes":300002,"reason":"changed"})"
        "\n"
        R"({"path":"QorVelto/ini/launcher.ini","bytes":26,"reason":"changed"})"
        "\n"
        R"({"path":"QorVelto/ui/skin/start.png","bytes":70000,"reason":"new"})"
        "\n" +
        QStringLiteral(R"({"path":"QorVelto/ui/说明.txt","bytes":8,"reason":"new"})").toUtf8() +
        "\n";
    EXPECT_TRUE(run.out.startsWith(files)) << run.out.toStdString();
    // Five lines: four per-file lines plus the summary.
    EXPECT_EQ(run.out.count('\n'), 5) << run.out.toStdString();
    // bytes is the sum of the uncompressed sizes, 300002 + 26 + 70000 + 8 = 370036; patch_bytes
    // must equal the archive's actual size on disk.
    const QJsonObject summary{{"files", 4},
                              {"new", 2},
                              {"changed", 2},
                              {"bytes", 300002 + 26 + 70000 + 8},
                              {"removed", 1},
                              {"patch", patch()},
                              {"patch_bytes", QFileInfo(patch()).size()}};
    EXPECT_EQ(lastLine(run.out), summary) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("a patch cannot delete them")) << run.err.toStdString();

    const std::map<QString, Archived> archived = readArchive(patch());
    QStringList names;
    for (const auto& [name, entry] : archived)
        names.append(name);
    EXPECT_EQ(names,
              QStringList({"QorVelto/GameClient.exe", "QorVelto/ini/launcher.ini",
                           "QorVelto/ui/skin/start.png", QStringLiteral("QorVelto/ui/说明.txt")}));
    // Only files that made it into the archive are checked; each must hold the exact new bytes, be
    // deflated and carry the same Unix mode the client file had.
    for (const ClientFile& file : clientVersion(2)) {
        const auto found = archived.find(file.path);
        if (found == archived.end())
            continue;
        SCOPED_TRACE(file.path.toStdString());
        EXPECT_TRUE(found->second.content == file.content);
        EXPECT_TRUE(found->second.deflated);
        EXPECT_TRUE(found->second.unixMode);
        EXPECT_EQ(found->second.mode, file.executable ? 0100755u : 0100644u);
    }
}

// With identical folders only the summary line is printed, and the archive holds no entries but
// must still unpack without error.
TEST_F(PatchBuild, NothingChangedStillWritesAnArchiveTheLauncherOpens) {
    const ToolRun run = qorpack({"patch", "build", newDir(), newDir(), "-o", patch()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 1) << run.out.toStdString();
    EXPECT_EQ(lastLine(run.out).value("files").toInt(-1), 0);
    EXPECT_EQ(lastLine(run.out).value("patch_bytes").toInteger(), QFileInfo(patch()).size());
    EXPECT_TRUE(readArchive(patch()).empty());
    const Result<UnzipReport> unpacked = UnzipToDir(patch(), dir_.filePath("unpacked"));
    ASSERT_TRUE(unpacked) << unpacked.error().toStdString();
    EXPECT_TRUE(unpacked->written.isEmpty());
}

// On refusal the previous patch.zip must stay as it was, and the listing of the temporary folder
// must not change, so no new file or folder is left behind there.
TEST_F(PatchBuild, RefusesWhatWouldNotUnpackInPlaceAndLeavesTheOutputAlone) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "links, pipes and these names are made on POSIX folders";
#else
    const QString ui = newDir() + "/QorVelto/ui";
    const struct {
        const char* what;
        const char* path; // as the refusal names it
        std::function<bool()> make;
    } cases[] = {
        {"a link to a file", "QorVelto/ui/link.txt",
         [&] { return QFile::link(ui + "/readme.txt", ui + "/link.txt"); }},
        {"a link to a folder outside", "QorVelto/ui/outside",
         [&] { return QFile::link(dir_.path(), ui + "/outside"); }},
        {"a pipe", "QorVelto/ui/pipe",
         [&] { return mkfifo(QFile::encodeName(ui + "/pipe").constData(), 0644) == 0; }},
        {"a name that climbs out", R"(QorVelto/ui/..\..\..\evil.dll)",
         [&] { return !writeBytes(ui + R"(/..\..\..\evil.dll)", "x").isEmpty(); }},
        {"a name with a drive", "C:/evil.dll",
         [&] {
             // On POSIX, "C:" is an ordinary folder name, so this makes a path that would read as
             // a drive on Windows.
             return QDir().mkpath(newDir() + "/C:") &&
                    !writeBytes(newDir() + "/C:/evil.dll", "x").isEmpty();
         }},
        {"a backslash", R"(QorVelto/ui\evil.dll)",
         [&] { return !writeBytes(newDir() + R"(/QorVelto/ui\evil.dll)", "x").isEmpty(); }},
    };
    writeBytes(patch(), "the previous patch");
    const QStringList before = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases build on one another's cleanup: each is made only after the previous one was
        // removed, so every refusal is caused by the case at hand.
        ASSERT_TRUE(c.make());
        const ToolRun run = build();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1StringView(c.path))) << run.err.toStdString();
        EXPECT_EQ(readBytes(patch()), "the previous patch");
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        // Only the case at hand stands in the folder.
        QFile::remove(newDir() + '/' + c.path);
        // Removing a folder that is not there does nothing, so this runs after every case and
        // clears the drive case.
        QDir(newDir() + "/C:").removeRecursively();
    }
    // A successful build at the end shows the cleanup left a folder the tool accepts.
    EXPECT_EQ(build().exitCode, 0) << "the cases were cleared";
#endif
}

// Lines follow archive order. An entry whose bytes equal the client's file is "same", and a
// missing file is "new". Names that climb out or are absolute are refused with a reason, and the
// summary counts each kind: 1 new, 2 changed, 3 same, 2 refused.
TEST(PatchCheck, SaysPerEntryWhatInstallingWouldChange) {
    QTemporaryDir dir;
    const QString client = dir.filePath("client");
    writeClient(client, clientVersion(1));
    // The patch's data.bin is the first 10 bytes of this file, so a shorter file with the same
    // start still counts as changed.
    writeBytes(client + "/QorVelto/data.bin", "0123456789 and more");
    writeBytes(client + QStringLiteral("/QorVelto/新.txt"), "新");
    const QString zip = dir.filePath("patch.zip");
    writeZip(zip, {
                      {"QorVelto/GameClient.exe", packageBytes(300001, 1)},
                      {"QorVelto/ini/launcher.ini", "[Config]\r\nFullScreen=NO!\r\n"},
                      {"QorVelto/data.bin", "0123456789"},
                      {"QorVelto/ui/new.txt", "new"},
                      {R"(QorVelto\ui\readme.txt)", "demo client marker\r\n"},
                      {toAnsi(QStringLiteral("QorVelto/新.txt")), "新", 0, ZIP_FL_ENC_CP437},
                      {"../escape.txt", "x"},
                      {"/etc/passwd", "x"},
                  });
    const ToolRun run = qorpack({"patch", "check", zip, "--client", client});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray expected =
        R"({"path":"QorVelto/GameClient.exe","bytes":300001,"change":"same"}
{"path":"QorVelto/ini/launcher.ini","bytes":26,"change":"changed"}
{"path":"QorVelto/data.bin","bytes":10,"change":"changed"}
{"path":"QorVelto/ui/new.txt","bytes":3,"change":"new"}
{"path":"QorVelto/ui/readme.txt","bytes":20,"change":"same"}
{"path":"QorVelto/新.txt","bytes":3,"change":"same"}
{"path":"../escape.txt","bytes":1,"change":"refused","reason":"the name climbs out with \"..\""}
{"path":"/etc/passwd","bytes":1,"change":"refused","reason":"the name is absolute"}
{"entries":8,"new":1,"changed":2,"same":3,"refused":2}
)";
    EXPECT_EQ(QString::fromUtf8(run.out), QString::fromUtf8(expected));
}

TEST(PatchCheck, AnArchiveThatCannotBeReadFailsWithAReason) {
    QTemporaryDir dir;
    const QString client = dir.filePath("client");
    writeClient(client, clientVersion(1));
    const QString good = dir.filePath("good.zip");
    writeZip(good, {{"QorVelto/data.bin", randomBytes(4000, 9)}});
    QByteArray damaged = readBytes(good);
    // A zip local file header is 30 bytes before the name, and "QorVelto/data.bin" is 17 bytes, so
    // the flipped bit sits 2000 bytes into the stored data.
    damaged[30 + 17 + 2000] = char(damaged[30 + 17 + 2000] ^ 0x10); // inside the entry's data
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"no archive", {}, "cannot open the archive"},
        {"not a zip", "PK but nothing more", "cannot open the archive"},
        {"damaged data", damaged, "QorVelto/data.bin"},
    };
    // The empty case deletes the file and writes nothing, so the path does not exist; every case
    // must end with status 1 and no stdout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString zip = dir.filePath("case.zip");
        QFile::remove(zip);
        if (!c.bytes.isEmpty())
            writeBytes(zip, c.bytes);
        const ToolRun run = qorpack({"patch", "check", zip, "--client", client});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1StringView(c.reason))) << run.err.toStdString();
    }
    // Whatever the damage, an answer and never a crash.
    for (const QByteArray& bytes : damagedVariants(readBytes(good), 24, 11)) {
        const QString zip = writeBytes(dir.filePath("case.zip"), bytes);
        const int exitCode = qorpack({"patch", "check", zip, "--client", client}).exitCode;
        EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode;
    }
}

// Every case must end with status 64, print nothing on stdout and show the command's usage line;
// the last two assertions show that none of them wrote a patch.
TEST(Patch, UsageErrors) {
    QTemporaryDir dir;
    const QString old = dir.filePath("old");
    const QString fresh = dir.filePath("new");
    writeClient(old, clientVersion(1));
    writeClient(fresh, clientVersion(2));
    const QString zip = dir.filePath("p.zip");
    const char* build = "usage: qorpack patch build OLD_DIR NEW_DIR -o PATCH.zip";
    const char* check = "usage: qorpack patch check PATCH.zip --client DIR";
    const struct {
        QStringList args;
        const char* usage;
    } cases[] = {
        {{"patch", "build"}, build},
        {{"patch", "build", old, fresh}, build},
        {{"patch", "build", old, fresh, "--out", zip}, build},
        {{"patch", "build", old, fresh, "-o", zip, "more"}, build},
        {{"patch", "build", old, fresh, "-o", fresh + "/QorVelto/p.zip"}, build},
        {{"patch", "check"}, check},
        {{"patch", "check", "--client", old}, check},
        {{"patch", "check", zip}, check},
        {{"patch", "check", zip, "--client"}, check},
        {{"patch", "check", zip, "--client", old, "--verbose", "yes"}, check},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = qorpack(c.args);
        EXPECT_EQ(run.exitCode, 64);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QLatin1StringView(c.usage))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_FALSE(QFile::exists(fresh + "/QorVelto/p.zip"));
}

// The publisher's whole release: a patch built from the two client folders, served, fetched and
// unpacked by the update window over the old client, gives the new client.
TEST(Patch, TheUpdateWindowInstallsABuiltPatchOverTheOldClient) {
    QTemporaryDir dir;
    const QString oldDir = dir.filePath("old");
    const QString newDir = dir.filePath("new");
    writeClient(oldDir, clientVersion(1));
    writeClient(newDir, clientVersion(2));
    const QString patch = dir.filePath("patch.zip");
    const ToolRun built = qorpack({"patch", "build", oldDir, newDir, "-o", patch});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();

    const QString gameDir = dir.filePath("game") + '/';
    writeFullPackage(dir.filePath("old-full.zip"), clientVersion(1));
    // The game folder starts as the unpacked full package of version 1, the state the update
    // window updates from.
    ASSERT_TRUE(UnzipToDir(dir.filePath("old-full.zip"), gameDir));
    const QString record = gameDir + kVersionRecordName.toString();
    // The record says version 1.0 with patch version 1; the input below offers patch version 2.
    ASSERT_TRUE(writeVersionRecord(record, {"1.0", "1", ""}));
    const auto check = [&] {
        return lastLine(qorpack({"patch", "check", patch, "--client", gameDir}).out);
    };
    // Before installing, both new files are new and the two grown or edited files are changed,
    // with none the same.
    EXPECT_EQ(
        check(),
        QJsonObject({{"entries", 4}, {"new", 2}, {"changed", 2}, {"same", 0}, {"refused", 0}}));

    // The local server serves only /patch.zip, from the built file, so a successful install must
    // have taken the patch path.
    QordevRunner dev(packageConfig("/patch.zip", {patch}));
    UpgradeInput input;
    input.gameDir = gameDir;
    input.FirstVer = "1.0";
    input.FirstZip = dev.url("/full.zip"); // not served: a full download would fail
    input.FPathUrl = dev.url("/patch.zip");
    input.FPathUrlVer = "2";
    ClosingUpgradeWindows windows;
    UpdateWindowState state;
    const UpgradeResult result = DoHttp(windows, state, input);
    ASSERT_FALSE(result.running);
    EXPECT_EQ(result.outcome, UpgradeOutcome::Installed) << result.reason.toStdString();
    EXPECT_FALSE(dev.requests("/patch.zip").isEmpty());

    // A read error or a missing record both become nullopt, which the next assertion rejects.
    const std::optional<TVersionRecord> installed = readVersionRecord(record).valueOr(std::nullopt);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->version, "1.0");
    EXPECT_EQ(installed->FPathVersion, "2");
    // The freshly unpacked version 2 has no version record, so it is removed before comparing the
    // two trees.
    ASSERT_TRUE(QFile::remove(record));
    const QString fresh = dir.filePath("fresh");
    writeFullPackage(dir.filePath("new-full.zip"), clientVersion(2));
    ASSERT_TRUE(UnzipToDir(dir.filePath("new-full.zip"), fresh));
    EXPECT_EQ(treeOf(gameDir), treeOf(fresh));
    // After installing, all four patch entries match the client files byte for byte.
    EXPECT_EQ(check().value("same").toInt(), 4);
}
