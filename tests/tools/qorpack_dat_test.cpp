#include "damage.h"
#include "dat_fixture.h"
#include "process_runner.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace qor::test;

namespace {

ToolRun qorpack(const QStringList& args) {
    return runTool(QStringLiteral(QORPACK_PATH), args);
}

void writeJson(const QString& path, const QJsonObject& object) {
    writeFile(path, QJsonDocument(object).toJson());
}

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
        if (current)
            spec.insert("extension", QJsonObject{{"account_base", "http://127.0.0.1:9"},
                                                 {"handshake_key1", "钥匙"}});
        writeJson(dir.filePath("spec.json"), spec);

        const ToolRun build =
            qorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("out.dat")});
        ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
        const ToolRun show = qorpack({"dat", "show", dir.filePath("out.dat")});
        ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
        const QJsonObject shown = QJsonDocument::fromJson(show.out).object();

        EXPECT_EQ(shown["form"].toString(), current ? "current" : "older");
        const QJsonObject shownRecord = shown["record"].toObject();
        EXPECT_EQ(shownRecord.size(), 19);
        for (auto it = record.begin(); it != record.end(); ++it)
            EXPECT_EQ(shownRecord[it.key()], it.value()) << it.key().toStdString();
        EXPECT_GT(shownRecord["SkinSize"].toInt(), 0);
        EXPECT_EQ(shownRecord["ExtraSize"].toInt() > 0, current);
        if (current) {
            EXPECT_EQ(shown["extension"].toObject(),
                      (QJsonObject{{"account_base", "http://127.0.0.1:9"},
                                   {"handshake_key1", QStringLiteral("钥匙")}}));
        } else {
            EXPECT_TRUE(shown["extension"].isNull());
        }

        const QJsonArray required = shown["required"].toArray();
        ASSERT_EQ(required.size(), 2);
        EXPECT_EQ(required[0].toObject(), (QJsonObject{{"dir", "$\\sub\\"},
                                                       {"name", "库.dll"},
                                                       {"compressed", false},
                                                       {"overwrite", true},
                                                       {"size", 13}}));
        EXPECT_TRUE(required[1].toObject()["compressed"].toBool());
        EXPECT_LT(required[1].toObject()["size"].toInt(), 2000);
    }
}

TEST(QorpackDat, BuildRefusesWhatTheLauncherWouldMisreadOrCannotHold) {
    QTemporaryDir dir;
    struct Case {
        QJsonObject spec;
        const char* reason;
    };
    const Case cases[] = {
        {{{"record", QJsonObject{{"GameId", "0"}}}, {"extension", QJsonObject{}}}, "older form"},
        {{{"record", QJsonObject{{"Titel", "x"}}}}, "unknown field"},
        {{{"record", QJsonObject{{"sAppName", QString(21, 'x')}}}}, "sAppName"},
        {{{"record", QJsonObject{{"appid", "12"}}}}, "appid"},
        {{{"record", QJsonObject{{"appid", 1.5}}}}, "appid"},
        {{{"form", "newer"}}, "form"},
        {{{"skin", "missing.bin"}}, "missing.bin"},
    };
    for (const Case& c : cases) {
        writeJson(dir.filePath("spec.json"), c.spec);
        const ToolRun run =
            qorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("out.dat")});
        EXPECT_EQ(run.exitCode, 1) << c.reason;
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_FALSE(QFile::exists(dir.filePath("out.dat")));
    }
}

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
