/*
 * Runs the built qorpack as a child process to test its .dat commands and its command line. `dat
 * build` turns a JSON spec into a .dat, and `dat show` prints that .dat back as JSON, so a build
 * followed by a show must give back every record field, in both the current and the older form.
 * Bad specs must fail with exit 1, one stderr line naming the reason, and no output file. Damaged
 * .dat files must give exit 2 and one line, never a crash. Help goes to stdout with exit 0; usage
 * errors go to stderr with their reason and exit 64.
 */
#include "damage.h"
#include "dat_fixture.h"
#include "process_runner.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qor::test;

namespace {

// Runs the built qorpack with `args` and returns its exit code and output.
ToolRun qorpack(const QStringList& args) {
    return runTool(qor::test::builtProgram("qorpack"), args);
}

// Writes the object as indented JSON, the form `dat build` reads as a spec.
void writeJson(const QString& path, const QJsonObject& object) {
    writeFile(path, QJsonDocument(object).toJson());
}

// Returns the 17 record fields a spec can set, several of them non-ASCII, with a negative appid.
// The older form takes GameId "0" and empty Sdk fields, which is the combination the refusal test
// ties to the older form.
QJsonObject everyField(bool current) {
    QJsonObject record{
        {"Reserved", "保留字段"},
        {"Title", "青云志 登录器"},
        {"ServerListURL", "http://列表.example/a"},
        {"ServerListURL2", "http://b.example/b"},
        {"ServerListURL3", "http://c.example/c"},
        {"sAppName", "青云志"},
        {"sHomePage", "http://主页.example"},
        {"sConfigAddress", "配置"},
        {"sGameAddress", "游戏"},
        {"AppKey", "密钥-key"},
        {"Promoter", 42},
        {"appid", -7},
        {"GameId", current ? "1001" : "0"},
        {"UpdateListURL", "http://u.example/更新"},
        {"SdkAppKey", current ? "sdk密钥" : ""},
        {"SdkAppId", current ? "sdk-id" : ""},
        {"SdkChannel", current ? "渠道" : ""},
    };
    return record;
}

} // namespace

TEST(QorpackDat, BuildThenShowRoundTripsEveryFieldInBothForms) {
    QTemporaryDir dir;
    writeFile(dir.filePath("skin.bin"), QByteArray("TPF0\x01T\0\0\0", 9)); // the smallest form
    writeFile(dir.filePath("lib.dll"), "library bytes");
    // 2000 identical bytes compress well, so the compressed size checked below stays under 2000.
    writeFile(dir.filePath("pack.zip"), QByteArray(2000, 'P'));

    for (const bool current : {true, false}) {
        const QJsonObject record = everyField(current);
        QJsonObject spec{
            {"form", current ? "current" : "older"},
            {"record", record},
            {"skin", "skin.bin"},
            {"required", QJsonArray{QJsonObject{{"dir", "$\\sub\\"},
                                                {"name", "库.dll"},
                                                {"file", "lib.dll"},
                                                {"compress", false},
                                                {"overwrite", true}},
                                    QJsonObject{{"dir", "data"},
                                                {"name", "pack.zip"},
                                                {"file", "pack.zip"},
                                                {"compress", true},
                                                {"overwrite", false}}}},
        };
        // Only the current form gets an extension; the refusal test shows an older-form spec with
        // one is rejected.
        if (current)
            spec.insert("extension", QJsonObject{{"account_base", "http://127.0.0.1:9"},
                                                 {"handshake_key1", "钥匙"},
                                                 {"download_connections", 4}});
        writeJson(dir.filePath("spec.json"), spec);

        const ToolRun build =
            qorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("out.dat")});
        ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
        const ToolRun show = qorpack({"dat", "show", dir.filePath("out.dat")});
        ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
        const QJsonObject shown = QJsonDocument::fromJson(show.out).object();

        EXPECT_EQ(shown["form"].toString(), current ? "current" : "older");
        const QJsonObject shownRecord = shown["record"].toObject();
        // 19 = the 17 given fields plus the SkinSize and ExtraSize that show adds.
        EXPECT_EQ(shownRecord.size(), 19);
        for (auto it = record.begin(); it != record.end(); ++it)
            EXPECT_EQ(shownRecord[it.key()], it.value()) << it.key().toStdString();
        EXPECT_GT(shownRecord["SkinSize"].toInt(), 0);
        // ExtraSize is non-zero only for the current form, the one that carries an extension.
        EXPECT_EQ(shownRecord["ExtraSize"].toInt() > 0, current);
        if (current) {
            EXPECT_EQ(shown["extension"].toObject(),
                      (QJsonObject{{"account_base", "http://127.0.0.1:9"},
                                   {"handshake_key1", QStringLiteral("钥匙")},
                                   {"download_connections", 4}}));
        } else {
            EXPECT_TRUE(shown["extension"].isNull());
        }

        const QJsonArray required = shown["required"].toArray();
        ASSERT_EQ(required.size(), 2);
        // The spec's "compress" is shown as "compressed", and "file" is not shown. The stored size
        // 13 is the length of "library bytes", stored uncompressed.
        EXPECT_EQ(required[0].toObject(), (QJsonObject{{"dir", "$\\sub\\"},
                                                       {"name", "库.dll"},
                                                       {"compressed", false},
                                                       {"overwrite", true},
                                                       {"size", 13}}));
        EXPECT_TRUE(required[1].toObject()["compressed"].toBool());
        // Compressed, so smaller than the 2000-byte file.
        EXPECT_LT(required[1].toObject()["size"].toInt(), 2000);
    }
}

TEST(QorpackDat, BuildRefusesWhatTheLauncherWouldMisreadOrCannotHold) {
    QTemporaryDir dir;
    writeFile(dir.filePath("lib.dll"), "library bytes");
    const auto json = [](const QJsonObject& spec) { return QJsonDocument(spec).toJson(); };
    // One refusal: a spec's raw bytes, and the text its single stderr line must contain.
    struct Case {
        QByteArray spec;
        const char* reason;
    };
    const Case cases[] = {
        {json({{"record", QJsonObject{{"GameId", "0"}}}, {"extension", QJsonObject{}}}),
         "older form"},
        {json({{"form", "newer"}}), "form"},
        {json({{"skin", "missing.bin"}}), "missing.bin"},
        // Unknown keys, at every level, by name.
        {json({{"record", QJsonObject{{"Titel", "x"}}}}), "unknown field \"Titel\""},
        {json({{"recrod", QJsonObject{}}, {"skinn", "a"}}), "unknown keys \"recrod\", \"skinn\""},
        {json({{"extension", QJsonObject{{"acount_base", "x"}}}}),
         "extension: unknown key \"acount_base\""},
        {json({{"required", QJsonArray{QJsonObject{{"file", "lib.dll"}, {"compres", true}}}}}),
         "required[0]: unknown key \"compres\""},
        // Values of the wrong JSON type.
        {json({{"record", QJsonArray{}}}), "record must be an object, not an array"},
        {json({{"record", QJsonObject{{"appid", "12"}}}}), "record.appid must be a 32-bit integer"},
        {json({{"record", QJsonObject{{"appid", 1.5}}}}), "record.appid must be a 32-bit integer"},
        {json({{"record", QJsonObject{{"Title", 5}}}}),
         "record.Title must be a text, not a number"},
        {json({{"form", true}}), "spec.form must be a text, not true"},
        {json({{"extension", QJsonObject{{"ip_page", 8080}}}}),
         "extension.ip_page must be a text, not a number"},
        {json({{"extension", "http://x"}}), "extension must be an object, not a text"},
        {json({{"extension", QJsonObject{{"download_connections", "8"}}}}),
         "extension.download_connections must be a whole number from 1 to 32, not a text"},
        {json({{"extension", QJsonObject{{"download_connections", 33}}}}),
         "extension.download_connections must be a whole number from 1 to 32, not a number"},
        {json({{"required", QJsonObject{}}}), "required must be an array, not an object"},
        {json({{"required", QJsonArray{"lib.dll"}}}), "required[0] must be an object, not a text"},
        {json({{"required", QJsonArray{QJsonObject{{"file", "lib.dll"}, {"compress", "yes"}}}}}),
         "required[0].compress must be true or false, not a text"},
        {json({{"required", QJsonArray{QJsonObject{{"name", "x.dll"}}}}}),
         "required[0] (\"x.dll\") names no file"},
        // Which of the two reasons keeps a text out of its field.
        {json({{"record", QJsonObject{{"sAppName", QString(21, 'x')}}}}),
         "record.sAppName is longer than 20 bytes"},
        {json({{"record", QJsonObject{{"Title", QStringLiteral("\U0001F600")}}}}),
         "record.Title has no ANSI form"},
        {json({{"required",
                QJsonArray{QJsonObject{{"file", "lib.dll"}, {"name", QString(201, 'n')}}}}}),
         "is longer than 200 bytes"},
        // The JSON itself: where it breaks, and what a document that is no object is.
        {"{\n  \"form\": \"current\",\n  \"record\": {\"Title\" \"x\"}\n}", "line 3, column 23"},
        {"[]", "must be a JSON object, not an array"},
        {"", "line 1, column 1"},
    };
    // Every case reuses spec.json and out.dat. A case that wrongly wrote out.dat would fail its
    // own existence check and also every later one.
    for (const Case& c : cases) {
        writeFile(dir.filePath("spec.json"), c.spec);
        const ToolRun run =
            qorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("out.dat")});
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << run.err.toStdString();
        // The reason must not be Qt's text for a parse with no error.
        EXPECT_FALSE(run.err.contains("no error occurred")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_FALSE(QFile::exists(dir.filePath("out.dat")));
    }
}

// Builds a .dat with the smallest skin and reads its SkinSize through `dat show`. It then
// overwrites that many bytes at the start of the file, keeping the length the same, so only the
// skin's content is wrong.
TEST(QorpackDat, ShowReportsASkinThatDoesNotDecode) {
    QTemporaryDir dir;
    writeFile(dir.filePath("skin.bin"), QByteArray("TPF0\x01T\0\0\0", 9));
    writeJson(dir.filePath("spec.json"),
              {{"record", QJsonObject{{"GameId", "1"}}}, {"skin", "skin.bin"}});
    ASSERT_EQ(
        qorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("a.dat")}).exitCode,
        0);
    QFile file(dir.filePath("a.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray dat = file.readAll();
    const int skinSize =
        QJsonDocument::fromJson(
            qorpack({"dat", "show", dir.filePath("a.dat")}).out)["record"]["SkinSize"]
            .toInt();
    ASSERT_GT(skinSize, 8);
    dat.replace(0, skinSize, noise(skinSize)); // the same size, but no skin of ours
    writeFile(dir.filePath("b.dat"), dat);

    // The damaged skin gives exit 2, one stderr line and nothing on stdout.
    const ToolRun show = qorpack({"dat", "show", dir.filePath("b.dat")});
    EXPECT_EQ(show.exitCode, 2);
    EXPECT_TRUE(show.err.contains("the skin block does not inflate")) << show.err.toStdString();
    EXPECT_EQ(show.err.count('\n'), 1);
    EXPECT_TRUE(show.out.isEmpty());
}

// Every help form exits 0 with usage on stdout and an empty stderr. Forms with three or more
// arguments must name their two-word command; for example, "dat build --help" starts with "usage:
// qorpack dat build".
TEST(QorpackCommandLine, HelpOnStdoutAndUsageErrorsWithTheirReason) {
    const QList<QStringList> helps = {
        {"--help"},
        {"-h"},
        {"dat", "--help"},
        {"dat", "build", "--help"},
        {"dat", "show", "-h"},
        {"check", "edition", "--help"},
        {"check", "account", "--help"},
        {"check", "ip", "--help"},
        {"form", "compile", "--help"},
        {"form", "print", "--help"},
        {"skin", "extract", "--help"},
    };
    for (const QStringList& args : helps) {
        const ToolRun run = qorpack(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.startsWith("usage:")) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // A command's own usage names it.
        if (args.size() >= 3) {
            EXPECT_TRUE(run.out.startsWith("usage: qorpack " + args.first(2).join(' ').toUtf8()))
                << run.out.toStdString();
        }
    }
    // Each usage error prints "qorpack: " and its reason as the first stderr line, usage as the
    // second, nothing on stdout, and exits 64.
    const struct {
        QStringList args;
        const char* reason;
    } errors[] = {
        {{}, "a command is missing"},
        {{"pack"}, "unknown command \"pack\""},
        {{"dat"}, "\"dat\" needs a command"},
        {{"dat", "shoe"}, "unknown command \"dat shoe\""},
        {{"dat", "build", "spec.json"}, "dat build takes SPEC.json, -o and OUT.dat"},
        {{"dat", "show"}, "dat show takes one FILE.dat"},
        {{"check", "account", "logout", "--dat", "x.dat"}, "unknown CALL \"logout\""},
        {{"check", "ip", "--dat"}, "--dat needs a value"},
        {{"form", "print", "a", "b"}, "form print takes one BIN"},
    };
    for (const auto& e : errors) {
        const ToolRun run = qorpack(e.args);
        EXPECT_EQ(run.exitCode, 64) << e.reason;
        const QStringList lines = run.err.split(u'\n');
        EXPECT_EQ(lines.value(0), QStringLiteral("qorpack: ") + QString::fromUtf8(e.reason))
            << run.err.toStdString();
        EXPECT_TRUE(lines.value(1).startsWith("usage:")) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The good .dat carries one required file, spec.json itself, so the damaged variants also cover
// the required block. An exit of -1 counts as a crash.
TEST(QorpackDat, DamagedAndRandomFilesGiveStatusTwoAndOneLineNeverACrash) {
    QTemporaryDir dir;
    writeJson(dir.filePath("spec.json"),
              {{"record", QJsonObject{{"Title", "t"}, {"GameId", "1"}}},
               {"required", QJsonArray{QJsonObject{{"name", "a"}, {"file", "spec.json"}}}}});
    ASSERT_EQ(qorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("good.dat")})
                  .exitCode,
              0);
    QFile goodFile(dir.filePath("good.dat"));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray good = goodFile.readAll();

    int i = 0;
    // Each variant is shown in turn; ASSERT_NE stops the loop at the first crash, and `i` names
    // the case.
    for (const QByteArray& bytes : damagedVariants(good, 24, 5)) {
        ++i;
        writeFile(dir.filePath("bad.dat"), bytes);
        const ToolRun run = qorpack({"dat", "show", dir.filePath("bad.dat")});
        ASSERT_NE(run.exitCode, -1) << "crashed on case " << i;
        if (run.exitCode == 0)
            continue; // a random record can happen to be consistent
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}
