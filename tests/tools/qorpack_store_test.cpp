// qorpack store decode / store encode: the remembered-account store of a settings file.
#include "codec/ansi_text.h"
#include "codec/hex_des.h"
#include "process_runner.h"
#include "settings/account_store.h"
#include "test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Runs the built qorpack program with args and hands back its exit code and captured stdout and
// stderr, the three things every test below checks.
ToolRun qorpack(const QStringList& args) {
    return runTool(qor::test::builtProgram("qorpack"), args);
}

// Writes bytes to name inside dir and returns the full path. A failed open is recorded as a test
// failure, but the path still comes back so the test goes on.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Each in a file of its own.
QString settingsWith(const QTemporaryDir& dir, const QString& pams) {
    // The counter lives across every test in the process, so the first call writes a name ending
    // in 1, the next one 2, and no earlier settings file is overwritten. The text is ANSI-encoded
    // with CRLF line ends, and pams sits under the UerID section, where decode looks for the
    // store.
    static int files = 0;
    return writeFile(dir, QStringLiteral("青云志%1.ini").arg(++files),
                     toAnsi(QStringLiteral("[客户端]\r\n默认账号=玩家一\r\n[UerID]\r\npams=") +
                            pams + QStringLiteral("\r\n")));
}

// Two accounts: the first has a protected password, the second an empty one plus an extra key.
// This lets the tests see how decode treats a set password, an empty one and an unknown field.
const QJsonObject kStore{{"Username", QJsonArray{QJsonObject{{"acount", "玩家一"},
                                                             {"Pw", "qor-protected:AQID"},
                                                             {"gSrvid", "101"},
                                                             {"dip", "1280*800"},
                                                             {"comBoxId", -1},
                                                             {"PcSign", 0}},
                                                 QJsonObject{{"acount", "Two"},
                                                             {"Pw", ""},
                                                             {"gSrvid", "7"},
                                                             {"dip", ""},
                                                             {"comBoxId", 3},
                                                             {"PcSign", 4},
                                                             {"extra", true}}}}};

} // namespace

TEST(QorpackStore, EncodeGivesTheLaunchersValueAndDecodeHidesEveryPassword) {
    QTemporaryDir dir;
    const QString json =
        writeFile(dir, QStringLiteral("store.json"), QJsonDocument(kStore).toJson());
    const ToolRun encoded = qorpack({"store", "encode", json});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err.toStdString();
    // The tool prints the pams value as one line. Trimming drops its line end before the value is
    // put into a settings file.
    const QString pams = QString::fromLatin1(encoded.out).trimmed();
    // The launcher's own reading gives the JSON back, passwords as given.
    const Result<QString> text = store::decodeText(pams, store::keyBytes("qtvaBomdHk"));
    ASSERT_TRUE(text);
    // The round trip keeps the protected password text and the extra field exactly, so encode
    // stores the JSON as given.
    EXPECT_EQ(QJsonDocument::fromJson(text->toUtf8()).object(), kStore);

    const ToolRun decoded = qorpack({"store", "decode", settingsWith(dir, pams)});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
    // No protected password text may reach stdout.
    EXPECT_FALSE(decoded.out.contains("qor-protected"));
    // A set password prints as "<set>", the empty one stays empty, and the extra field is dropped
    // from the decoded list.
    EXPECT_EQ(QJsonDocument::fromJson(decoded.out).object(),
              (QJsonObject{{"Username", QJsonArray{QJsonObject{{"acount", "玩家一"},
                                                               {"Pw", "<set>"},
                                                               {"gSrvid", "101"},
                                                               {"dip", "1280*800"},
                                                               {"comBoxId", -1},
                                                               {"PcSign", 0}},
                                                   QJsonObject{{"acount", "Two"},
                                                               {"Pw", ""},
                                                               {"gSrvid", "7"},
                                                               {"dip", ""},
                                                               {"comBoxId", 3},
                                                               {"PcSign", 4}}}}}));

    // Another key.
    const ToolRun keyed = qorpack({"store", "encode", json, "--key", "another"});
    ASSERT_EQ(keyed.exitCode, 0);
    const QString path = settingsWith(dir, QString::fromLatin1(keyed.out).trimmed());
    EXPECT_EQ(qorpack({"store", "decode", path, "--key", "another"}).exitCode, 0);
    // Decoding with the default key fails with status 2, the same status as a damaged store.
    EXPECT_EQ(qorpack({"store", "decode", path}).exitCode, 2);
}

// Each bad settings file must end with status 2, nothing on stdout and exactly one stderr line
// that contains the case's reason. Note that a missing file counts here as 2, while encode gives 1
// for a missing input.
TEST(QorpackStore, AnUnreadableOrDamagedStoreEndsWithStatus2AndOneLine) {
    QTemporaryDir dir;
    const QByteArray key = store::keyBytes("qtvaBomdHk");
    // These payloads are encoded with the right key, so each failure comes from the JSON inside
    // and not from the cipher. The dereference assumes encoding succeeds.
    const QString notObject = *EncodeHexText(toAnsi(u"[1,2]"), key);
    const QString noList = *EncodeHexText(toAnsi(u"{\"Username\":{}}"), key);
    // The text is cut off after the first field, so it is not complete JSON.
    const QString cut = *EncodeHexText(toAnsi(u"{\"Username\":[{\"acount\":\"a\""), key);
    const QString badEntry = *EncodeHexText(toAnsi(u"{\"Username\":[1]}"), key);
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"missing file", dir.filePath("absent.ini"), "no such file"},
        {"a folder", dir.path(), "cannot read"},
        {"no store", writeFile(dir, "empty.ini", "[客户端]\r\n"), "no remembered accounts"},
        {"not hex", settingsWith(dir, "xyz"), "not a Hex String"},
        {"cut short", settingsWith(dir, cut), "no JSON"},
        {"no object", settingsWith(dir, notObject), "no JSON object"},
        {"no list", settingsWith(dir, noList), "\"Username\""},
        {"bad entry", settingsWith(dir, badEntry), "account 1"},
    };
    for (const auto& c : cases) {
        const ToolRun run = qorpack({"store", "decode", c.path});
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        // Counting newlines checks that the error is a single line and not several messages.
        EXPECT_EQ(run.err.count(u'\n'), 1) << c.name << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.reason)))
            << c.name << ": " << run.err.toStdString();
    }

    // For encode, bad store JSON gives 2, a missing input gives 1 and a missing argument gives 64.
    // An unknown option gives 64 even though the file itself would fail, so usage is checked
    // first. --help succeeds.
    const QString bad = writeFile(dir, QStringLiteral("bad.json"), "{\"Username\": 5}");
    EXPECT_EQ(qorpack({"store", "encode", bad}).exitCode, 2);
    EXPECT_EQ(qorpack({"store", "encode", dir.filePath("absent.json")}).exitCode, 1);
    EXPECT_EQ(qorpack({"store", "encode"}).exitCode, 64);
    EXPECT_EQ(qorpack({"store", "decode", bad, "--colour", "x"}).exitCode, 64);
    EXPECT_EQ(qorpack({"store", "decode", "--help"}).exitCode, 0);
}
