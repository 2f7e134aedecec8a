// qorpack check update, dat release, env decode/encode and the update-list signing commands.
#include "codec/env_container.h"
#include "codec/zlib_stream.h"
#include "dat_fixture.h"
#include "document_server.h"
#include "independent_xxtea.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Same runner as in the store tests: it starts the built qorpack with args and returns exit code,
// stdout and stderr.
ToolRun qorpack(const QStringList& args) {
    return runTool(qor::test::builtProgram("qorpack"), args);
}

// Returns the marker text "<missing>" when the file cannot be opened. A comparison against
// expected content then fails instead of matching an empty array.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds launcher.dat in dir with GameId 12 and the given UpdateListURL, adding the extension
// object only when it has keys. The name is fixed, so each call replaces the .dat written before
// it.
QString datWith(const QTemporaryDir& dir, const QString& updateListUrl,
                const QJsonObject& extension = {}) {
    DatContents contents;
    contents.record = recordWith(
        {{ExeField::GameId, QStringLiteral("12")}, {ExeField::UpdateListURL, updateListUrl}});
    if (!extension.isEmpty())
        contents.extension = extension;
    const QString path = dir.filePath(QStringLiteral("launcher.dat"));
    writeFile(path, buildOrFail(contents));
    return path;
}

QJsonObject entry(const char* md5, int downType, int zip = 0) {
    return QJsonObject{
        {"Md5", md5},        {"Url", QStringLiteral("http://cdn.example/%1").arg(md5)},
        {"Path", "$\\ui\\"}, {"FileName", QStringLiteral("%1.pak").arg(md5)},
        {"Zip", zip},        {"DownType", downType}};
}

} // namespace

// The served list uses LoginURL and DatURL. The printed list uses LoginVerURL and DatVerURL, turns
// Zip 2 into false and Zip 1 into true, and renames Md5 to Code in each item.
TEST(QorpackCheckUpdate, PrintsTheListAsTheLauncherReadsIt) {
    const QJsonObject list{{"FirstVer", "1.2.0"},
                           {"FPathUrl", "http://cdn.example/p.zip"},
                           {"FPathUrlVer", "1.2.3"},
                           {"LoginURL", "http://cdn.example/l.exe"},
                           {"LoginVerFile", "l.exe"},
                           {"LoginVerMD5", "L5"},
                           {"LoginVerZip", 2},
                           {"DatURL", "http://cdn.example/l.dat"},
                           {"DatVerFile", "l.dat"},
                           {"DatVerMD5", "D5"},
                           {"DatVerZip", 1},
                           {"UpdateItem", QJsonArray{entry("AAAA", 0, 1), entry("BBBB", 258)}}};
    QordevRunner qordev({{"update", QJsonObject{{"list", list}}}});
    QTemporaryDir dir;
    const QString dat = datWith(dir, qordev.url("/update/list.json"));
    const QString launcherDir = dir.filePath(QStringLiteral("launcher"));
    ASSERT_TRUE(QDir().mkpath(launcherDir));
    // The launcher folder's DirMd5.txt already names bbbb, so item BBBB counts as present. The
    // digest match ignores case, and only AAAA is listed.
    writeFile(launcherDir + "/DirMd5.txt", "bbbb\n");

    const ToolRun run = qorpack({"check", "update", "--dat", dat, "--launcher-dir", launcherDir});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject expected{
        {"FirstVer", "1.2.0"},
        {"FPathUrl", "http://cdn.example/p.zip"},
        {"FPathUrlVer", "1.2.3"},
        {"LoginVerURL", "http://cdn.example/l.exe"},
        {"LoginVerFile", "l.exe"},
        {"LoginVerMD5", "L5"},
        {"LoginVerZip", false},
        {"DatVerURL", "http://cdn.example/l.dat"},
        {"DatVerFile", "l.dat"},
        {"DatVerMD5", "D5"},
        {"DatVerZip", true},
        {"items", QJsonArray{QJsonObject{{"Url", "http://cdn.example/AAAA"},
                                         {"Path", "$\\ui\\"},
                                         {"FileName", "AAAA.pak"},
                                         {"Code", "AAAA"},
                                         {"Zip", true},
                                         {"DownType", 0}}}},
    };
    EXPECT_EQ(QJsonDocument::fromJson(run.out).object(), expected);
    // A system file is recorded once installed (--home), not when it is listed.
    EXPECT_EQ(readAll(launcherDir + "/DirMd5.txt"), "bbbb\r\n");

    // The second run lists it again; without a launcher folder both are new.
    const ToolRun again = qorpack({"check", "update", "--dat", dat, "--launcher-dir", launcherDir});
    // Listing alone records nothing, so a second run prints the same single item. With no launcher
    // folder there is no DirMd5.txt, and both items are listed.
    EXPECT_EQ(QJsonDocument::fromJson(again.out).object().value("items"), expected["items"]);
    const ToolRun fresh = qorpack({"check", "update", "--dat", dat});
    EXPECT_EQ(QJsonDocument::fromJson(fresh.out).object().value("items").toArray().size(), 2);
}

// --home installs the list's files as the launcher would and says what became of each.
TEST(QorpackCheckUpdate, InstallsIntoAHomeFolder) {
    // Three files are served. c.pak carries a's bytes, so an entry that points at it with another
    // digest cannot match.
    QTemporaryDir dir;
    const QByteArray a = "system file";
    const QByteArray b = "background file";
    QJsonObject packages;
    for (const auto& [path, bytes] :
         {std::pair{"/f/a.pak", a}, std::pair{"/f/b.pak", b}, std::pair{"/f/c.pak", a}}) {
        // mid(3) drops the leading "/f/", so "/f/a.pak" is written as a.pak inside dir.
        const QString file = dir.filePath(QString(path).mid(3));
        writeFile(file, bytes);
        // Each served path maps to a versions list that holds the local file to hand out.
        packages.insert(path, QJsonObject{{"versions", QJsonArray{file}}});
    }
    QordevRunner files({{"packages", packages}});
    const auto item = [&files](const char* url, const char* path, const char* name,
                               const QByteArray& md5, int downType) {
        return QJsonObject{{"Md5", QString::fromLatin1(md5)},
                           {"Url", files.url(url)},
                           {"Path", path},
                           {"FileName", name},
                           {"Zip", 0},
                           {"DownType", downType}};
    };
    // Entries are taken once per digest: each has its own.
    const auto md5Of = [](const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    };
    const QByteArray md5A = md5Of(a);
    const QByteArray md5B = md5Of(b);
    // The cases, in list order: a, with its digest in upper case and path $ui; b, with DownType 1
    // under .\bg; c, whose bytes miss the promised digest; an entry whose path climbs out of home;
    // and here.pak, which is already present.
    const QJsonObject list{
        {"FirstVer", "1"},
        {"UpdateItem", QJsonArray{item("/f/a.pak", "$ui", "a.pak", md5A.toUpper(), 0),
                                  item("/f/b.pak", ".\\bg", "b.pak", md5B, 1),
                                  item("/f/c.pak", "", "wrong.pak", md5Of("promised"), 0),
                                  item("/f/a.pak", "..\\out", "climb.pak", md5Of("climb"), 0),
                                  item("/f/a.pak", "", "here.pak", md5Of("here"), 0)}}};
    QordevRunner qordev({{"update", QJsonObject{{"list", list}}}});
    const QString home = dir.filePath("home");
    QDir().mkpath(home);
    // here.pak already holds "here", whose digest matches its entry, so it is reported current and
    // not downloaded.
    writeFile(home + "/here.pak", "here");

    const ToolRun run = qorpack({"check", "update", "--dat",
                                 datWith(dir, qordev.url("/update/list.json")), "--home", home});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonArray installed =
        QJsonDocument::fromJson(run.out).object().value("installed").toArray();
    // The expected order puts the DownType 1 entry after every DownType 0 entry, though it comes
    // second in the list. $ui lands under QorResource/ui, .\bg lands under bg, and the climbing
    // entry fails with an empty target.
    const struct {
        const char* name;
        const char* target;
        const char* outcome;
    } expected[] = {
        {"a.pak", "QorResource/ui/a.pak", "installed"},
        {"wrong.pak", "wrong.pak", "failed"},
        {"climb.pak", "", "failed"},
        {"here.pak", "here.pak", "current"},
        {"b.pak", "bg/b.pak", "installed"},
    };
    ASSERT_EQ(installed.size(), std::size(expected)) << run.out.toStdString();
    for (qsizetype i = 0; i < installed.size(); ++i) {
        const QJsonObject entry = installed[i].toObject();
        // QJsonObject keeps its keys sorted, so this compares the exact set of four keys.
        EXPECT_EQ(entry.keys(), (QStringList{"FileName", "outcome", "reason", "target"}));
        EXPECT_EQ(entry.value("FileName"), expected[i].name);
        EXPECT_EQ(entry.value("target"), expected[i].target);
        EXPECT_EQ(entry.value("outcome"), expected[i].outcome);
        // A reason is given for each failed entry and is empty for every other outcome.
        EXPECT_EQ(entry.value("reason").toString().isEmpty(),
                  QByteArray(expected[i].outcome) != "failed")
            << expected[i].name;
    }
    EXPECT_EQ(readAll(home + "/QorResource/ui/a.pak"), a);
    EXPECT_EQ(readAll(home + "/bg/b.pak"), b);
    // Neither the mismatched download nor the climbing entry leaves a file behind, inside home or
    // next to it. stderr names the failed file.
    EXPECT_FALSE(QFileInfo::exists(home + "/wrong.pak"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("更新失败：wrong.pak"))) << run.err.toStdString();
}

TEST(QorpackCheckUpdate, FailuresAndSignedLists) {
    // The update server answers 500: the check must end with 1, leave stdout empty, and put the
    // failure message and the status on stderr.
    QordevRunner missing({{"update", QJsonObject{{"status", 500}}}});
    QTemporaryDir dir;
    ToolRun run =
        qorpack({"check", "update", "--dat", datWith(dir, missing.url("/update/list.json"))});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("热更列表访问失败..."))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("500")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    // An empty UpdateListURL, a missing .dat and a launcher folder that does not exist each end
    // with 1. A missing --dat or an unknown option is a usage error, 64.
    run = qorpack({"check", "update", "--dat", datWith(dir, QString())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("UpdateListURL")) << run.err.toStdString();
    run = qorpack({"check", "update", "--dat", dir.filePath("none.dat")});
    EXPECT_EQ(run.exitCode, 1);
    run = qorpack({"check", "update", "--dat", datWith(dir, "http://x/"), "--launcher-dir",
                   dir.filePath("no such folder")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(qorpack({"check", "update"}).exitCode, 64);
    EXPECT_EQ(qorpack({"check", "update", "--dat", "x", "--other", "y"}).exitCode, 64);

    // A .dat with an update key takes the list only with its signature.
    const ToolRun keygen = qorpack({"keygen", "-o", dir.filePath("signing.key")});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
    const QString publicKey = QString::fromLatin1(keygen.out.trimmed());
#ifndef Q_OS_WIN
    // (Windows has no such bits: there the file takes its folder's access list.)
    EXPECT_EQ(QFile::permissions(dir.filePath("signing.key")) & 0x0077, 0) << "owner only";
#endif
    EXPECT_EQ(qorpack({"keygen", "-o", dir.filePath("signing.key")}).exitCode, 1)
        << "an existing key stays";
    const QString signingKey = QString::fromLatin1(readAll(dir.filePath("signing.key")).trimmed());
    // Only the "good" signature mode of the test server lets the check succeed. With "none", the
    // .dat's update_key makes it end with 1.
    for (const char* signature : {"good", "none"}) {
        QordevRunner qordev({{"update", QJsonObject{{"list", QJsonObject{{"FirstVer", "9"}}},
                                                    {"sign_key", signingKey},
                                                    {"signature", signature}}}});
        run = qorpack({"check", "update", "--dat",
                       datWith(dir, qordev.url("/update/list.json"), {{"update_key", publicKey}})});
        EXPECT_EQ(run.exitCode, QByteArray(signature) == "good" ? 0 : 1)
            << signature << run.err.toStdString();
    }

    // Not a secret key; no key at all.
    writeFile(dir.filePath("list.json"), R"({"FirstVer": "10"})");
    EXPECT_EQ(
        qorpack({"sign", dir.filePath("list.json"), "--key", dir.filePath("list.json")}).exitCode,
        1);
    EXPECT_EQ(qorpack({"sign", dir.filePath("list.json")}).exitCode, 64);
}

// The files as a publisher puts them on a server, checked against the .dat's update_key.
TEST(QorpackSign, TheLauncherTakesOnlyTheSignedBytesUnderItsKey) {
    // One secret key signs the list. A second key pair gives an unrelated public key for the
    // wrong-key case.
    QTemporaryDir dir;
    const ToolRun keygen = qorpack({"keygen", "-o", dir.filePath("secret.key")});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.err.toStdString();
    const QString publicKey = QString::fromLatin1(keygen.out.trimmed());
    const QString otherKey =
        QString::fromLatin1(qorpack({"keygen", "-o", dir.filePath("other.key")}).out.trimmed());
    const QByteArray list = R"({"FirstVer": "10"})";
    writeFile(dir.filePath("list.json"), list);
    ASSERT_EQ(
        qorpack({"sign", dir.filePath("list.json"), "--key", dir.filePath("secret.key")}).exitCode,
        0);
    // sign writes its output next to the input as list.json.sig, and those same bytes are served
    // as the .sig.
    const QByteArray signature = readAll(dir.filePath("list.json.sig"));
    QByteArray changed = list;
    // Index 14 is the first digit of the version in {"FirstVer": "10"}, so changed serves "20"
    // under the original signature.
    changed[14] = '2';

    const struct {
        const char* what;
        QByteArray served; // the list
        QByteArray sig;    // empty: no .sig
        QString key;
        bool taken;
    } cases[] = {
        {"signed", list, signature, publicKey, true},
        {"a changed byte", changed, signature, publicKey, false},
        {"no signature", list, "", publicKey, false},
        {"another key", list, signature, otherKey, false},
    };
    for (const auto& c : cases) {
        // The .sig is served at the list's path plus ".sig", next to the list.
        std::map<std::string, std::string> files{{"/list.json", c.served.toStdString()}};
        if (!c.sig.isEmpty())
            files["/list.json.sig"] = c.sig.toStdString();
        DocumentServer server(files);
        const ToolRun run =
            qorpack({"check", "update", "--dat",
                     datWith(dir, server.url("/list.json"), {{"update_key", c.key}})});
        EXPECT_EQ(run.exitCode, c.taken ? 0 : 1) << c.what << run.err.toStdString();
        // Only a list that is taken is printed. A refused one leaves stdout without FirstVer.
        EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value("FirstVer").toString(),
                  c.taken ? "10" : "")
            << c.what;
        if (!c.taken) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("热更列表访问失败...")))
                << c.what << run.err.toStdString();
        }
    }
}

// A signature made by an independent implementation of Ed25519 verifies too.
TEST(QorpackSign, ASignatureOfAnotherToolVerifies) {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    QTemporaryDir dir;
    const auto openssl = [&dir](const QStringList& args) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral("openssl"), args);
        // Waits up to 30 seconds for each openssl step. A non-zero exit is reported with its
        // stderr.
        process.waitForFinished(30000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    const QByteArray list = R"({"FirstVer": "openssl", "UpdateItem": []})";
    writeFile(dir.filePath("list.json"), list);
    openssl({"genpkey", "-algorithm", "ed25519", "-out", "secret.pem"});
    // -rawin makes openssl sign the list bytes themselves, as Ed25519 expects, with no separate
    // digest step.
    openssl({"pkeyutl", "-sign", "-rawin", "-inkey", "secret.pem", "-in", "list.json", "-out",
             "list.sig"});
    // The public key's DER form ends with its 32 raw bytes.
    const QByteArray der = openssl({"pkey", "-in", "secret.pem", "-pubout", "-outform", "DER"});
    ASSERT_GE(der.size(), 32);
    // update_key takes the raw 32-byte public key in Base64, the same form keygen prints.
    const QString publicKey = QString::fromLatin1(der.right(32).toBase64());

    DocumentServer server(
        {{"/list.json", list.toStdString()},
         {"/list.json.sig", readAll(dir.filePath("list.sig")).toBase64().toStdString()}});
    const ToolRun run =
        qorpack({"check", "update", "--dat",
                 datWith(dir, server.url("/list.json"), {{"update_key", publicKey}})});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(run.out).object().value("FirstVer"), "openssl");
}

TEST(QorpackDatRelease, OneLinePerEntry) {
    QTemporaryDir dir;
    DatContents contents;
    contents.record = recordWith({{ExeField::GameId, QStringLiteral("12")}});
    // Four entries: one under $\sub\, one whose target already exists in the game folder, one
    // whose folder climbs out, and one with empty content.
    contents.required = {
        {{QStringLiteral("$\\sub\\"), QStringLiteral("库.dll"), true, true, 0}, "compressed"},
        {{QStringLiteral(""), QStringLiteral("keep.txt"), false, false, 0}, "new"},
        {{QStringLiteral("..\\out\\"), QStringLiteral("x.dll"), false, true, 0}, "out"},
        {{QStringLiteral("empty\\"), QStringLiteral("e.dll"), false, true, 0}, ""},
    };
    const QString dat = dir.filePath(QStringLiteral("launcher.dat"));
    writeFile(dat, buildOrFail(contents));
    const QString game = dir.filePath(QStringLiteral("game"));
    ASSERT_TRUE(QDir().mkpath(game));
    writeFile(game + "/keep.txt", "old");

    const ToolRun run = qorpack({"dat", "release", dat, "--game-dir", game, "--res-folder", "res"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The output has one JSON object per line, in the order of the .dat's entries.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    const auto line = [&lines](int i) { return QJsonDocument::fromJson(lines[i]).object(); };
    EXPECT_EQ(line(0), (QJsonObject{{"dir", "$\\sub\\"},
                                    {"name", "库.dll"},
                                    {"target", "res/sub/库.dll"},
                                    {"written", true},
                                    {"reason", ""}}));
    // keep.txt already exists, so it keeps its "old" content and the line gives a reason.
    EXPECT_EQ(line(1).value("written"), false);
    EXPECT_EQ(line(1).value("target"), "keep.txt");
    EXPECT_FALSE(line(1).value("reason").toString().isEmpty());
    EXPECT_EQ(line(2).value("written"), false);
    EXPECT_TRUE(line(2).value("reason").toString().contains("climbs out"));
    // The empty entry still gets a target, with the folder's backslash turned to a slash.
    EXPECT_EQ(line(3).value("target"), "empty/e.dll");
    EXPECT_EQ(readAll(game + QStringLiteral("/res/sub/库.dll")), "compressed");
    EXPECT_EQ(readAll(game + "/keep.txt"), "old");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));

    // Without --res-folder: the launcher's own resource folder.
    const ToolRun plain = qorpack({"dat", "release", dat, "--game-dir", game});
    EXPECT_TRUE(plain.out.contains("QorResource/sub/")) << plain.out.toStdString();
    // Without --game-dir the command is a usage error. A .dat too short to parse ends with 2.
    EXPECT_EQ(qorpack({"dat", "release", dat}).exitCode, 64);
    writeFile(dir.filePath("bad.dat"), "short");
    EXPECT_EQ(qorpack({"dat", "release", dir.filePath("bad.dat"), "--game-dir", game}).exitCode, 2);
}

TEST(QorpackEnv, DecodeAndEncode) {
    QTemporaryDir dir;
    const QByteArray json = R"({"title":"青云一区","port":7000})";
    const QString file = dir.filePath(QStringLiteral("env.json"));
    // The env file is written with the fixture's encoder, so decode is checked against bytes the
    // tool did not produce.
    writeFile(file, encodeEnvFile(json, "Km7Wq2Rd9X"));

    ToolRun run = qorpack({"env", "decode", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, json) << "exactly as stored";

    writeFile(dir.filePath("in.json"), json);
    run = qorpack({"env", "encode", dir.filePath("in.json"), "-o", dir.filePath("out.env")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // referenceDecode reads the tool's output independently of the tool, using the default key.
    EXPECT_EQ(referenceDecode(readAll(dir.filePath("out.env")), "Km7Wq2Rd9X"), json);
    run = qorpack({"env", "encode", dir.filePath("in.json"), "-o", dir.filePath("other.env"),
                   "--key", "OtherKey"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(referenceDecode(readAll(dir.filePath("other.env")), "OtherKey"), json);
    // Decoding with the same --key gets the JSON back.
    EXPECT_EQ(qorpack({"env", "decode", dir.filePath("other.env"), "--key", "OtherKey"}).out, json);

    // A wrong header or length word: exit 2 with the reason.
    QByteArray header = readAll(file);
    header[0] = 'X';
    writeFile(dir.filePath("header.env"), header);
    run = qorpack({"env", "decode", dir.filePath("header.env")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("header")) << run.err.toStdString();
    run = qorpack({"env", "decode", dir.filePath("other.env")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("length word")) << run.err.toStdString();
    // A missing input ends with 1. JSON that is not an object ends encode with 2, and encode
    // without -o is a usage error, 64.
    EXPECT_EQ(qorpack({"env", "decode", dir.filePath("missing")}).exitCode, 1);
    writeFile(dir.filePath("bad.json"), "[1]");
    EXPECT_EQ(
        qorpack({"env", "encode", dir.filePath("bad.json"), "-o", dir.filePath("x")}).exitCode, 2);
    EXPECT_EQ(qorpack({"env", "encode", dir.filePath("in.json")}).exitCode, 64);
}
