// qorpack check repair against qordev's demo client: an installed client is checked against
// the package's directory and only what is damaged is fetched.
#include "dat_fixture.h"
#include "package_fixture.h"
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"

#include "update/unzip_to_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Path of the package on qordev; the tests count and read the requests made for it.
constexpr char kPackage[] = "/packages/client.zip";

// Fixture: one qordev with the demo client, and the package downloaded once and unpacked twice,
// into gameDir_ (checked and damaged by the tests) and freshDir_ (the untouched reference).
class QorpackCheckRepair : public ::testing::Test {
protected:
    QorpackCheckRepair() {
        // demo_client runs on the built qorclient; the directory has no groups and no servers.
        dev_ = std::make_unique<QordevRunner>(QJsonObject{
            {"demo_client", QJsonObject{{"program", qor::test::builtProgram("qorclient")}}},
            {"directory", QJsonObject{{"groups", QJsonArray{}}, {"servers", QJsonArray{}}}}});
        DatContents contents;
        contents.record = recordWith({{ExeField::Title, QStringLiteral("修复")},
                                      {ExeField::GameId, QStringLiteral("77")},
                                      {ExeField::ServerListURL, dev_->url("/edition")}});
        dat_ = dir_.filePath("check.dat");
        writeBytes(dat_, buildOrFail(contents));
        // Trailing slash, so paths are formed by plain concatenation such as gameDir_ +
        // "QorVelto/...".
        gameDir_ = dir_.filePath("game") + '/';
        freshDir_ = dir_.filePath("fresh") + '/';
        // The package as a full download installs it.
        const ToolRun fetched =
            runTool(builtProgram("qorpack"),
                    {"check", "download", dev_->url(kPackage), "-o", dir_.filePath("client.zip")});
        EXPECT_EQ(fetched.exitCode, 0) << fetched.err.toStdString();
        // Both trees come from the same download, so they start identical.
        EXPECT_TRUE(UnzipToDir(dir_.filePath("client.zip"), gameDir_));
        EXPECT_TRUE(UnzipToDir(dir_.filePath("client.zip"), freshDir_));
    }

    // The lines printed, the result last.
    QList<QJsonObject> check(int expectedExit) {
        // The count from before the run lets ranges_ hold only this run's requests.
        const int before = int(dev_->requests(kPackage).size());
        const ToolRun run = runTool(builtProgram("qorpack"),
                                    {"check", "repair", "--dat", dat_, "--game-dir", gameDir_});
        EXPECT_EQ(run.exitCode, expectedExit) << run.out.toStdString() << run.err.toStdString();
        QList<QJsonObject> lines;
        // Each non-empty stdout line is parsed on its own; a line that is not a JSON object
        // becomes an empty object.
        for (const QByteArray& line : run.out.split('\n'))
            if (!line.isEmpty())
                lines.append(QJsonDocument::fromJson(line).object());
        ranges_.clear();
        const QList<QJsonObject> requests = dev_->requests(kPackage);
        for (qsizetype i = before; i < requests.size(); ++i)
            ranges_.append(requests[i]["headers"].toObject()["Range"].toString());
        return lines;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QordevRunner> dev_;
    QString dat_;
    QString gameDir_;
    QString freshDir_;
    QStringList ranges_; // of the last check's requests for the package
};

} // namespace

TEST_F(QorpackCheckRepair, AnIntactClientFetchesOnlyTheDirectory) {
    const QList<QJsonObject> lines = check(0);
    ASSERT_FALSE(lines.isEmpty());
    const QJsonObject result = lines.last();
    EXPECT_EQ(result["event"], "result");
    EXPECT_EQ(result["outcome"], "intact");
    // checked equals the number of entry lines, which is every line but the final result.
    EXPECT_EQ(result["checked"].toInt(), lines.size() - 1);
    EXPECT_EQ(result["fetched_files"].toInt(), 0);
    EXPECT_EQ(result["reason"], "");
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["event"], "entry");
        EXPECT_EQ(lines[i]["state"], "ok") << lines[i]["path"].toString().toStdString();
    }
    // One suffix range for the last 131072 bytes, the tail of the zip where its central directory
    // lies, and no request for file data.
    EXPECT_EQ(ranges_, QStringList{"bytes=-131072"});
}

TEST_F(QorpackCheckRepair, FetchesOnlyTheDamagedAndTheMissingFile) {
    QFile exe(gameDir_ + "QorVelto/GameClient.exe");
    ASSERT_TRUE(exe.open(QIODevice::ReadWrite));
    // Six bytes at offset 1000 are overwritten and the size stays the same, yet the file must
    // still be reported as differing.
    exe.seek(1000);
    exe.write("damage");
    exe.close();
    QFile::remove(gameDir_ + "QorVelto/ui/readme.txt");
    // A file the package does not contain must be left in place and not reported.
    writeBytes(gameDir_ + "QorVelto/mine.txt", "left alone");

    const QList<QJsonObject> lines = check(0);
    QStringList states;
    for (const QJsonObject& line : lines)
        if (line["event"] == "entry" && line["state"] != "ok")
            states << line["path"].toString() + ' ' + line["state"].toString();
    EXPECT_EQ(states,
              (QStringList{"QorVelto/GameClient.exe differs", "QorVelto/ui/readme.txt missing"}));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last()["outcome"], "repaired");
    EXPECT_EQ(lines.last()["fetched_files"].toInt(), 2);
    // In the intact case the directory took one request; here there are three requests for two
    // fetched files.
    EXPECT_EQ(ranges_.size(), 3) << ranges_.join(' ').toStdString();
    // Less is fetched than the whole client.zip.
    EXPECT_LT(lines.last()["fetched_bytes"].toInteger(),
              QFileInfo(dir_.filePath("client.zip")).size());

    // Afterwards the game tree must equal the fresh install plus mine.txt.
    QMap<QString, QByteArray> expected = fileTree(freshDir_);
    expected.insert("QorVelto/mine.txt", "left alone");
    EXPECT_TRUE(fileTree(gameDir_) == expected);
}

TEST_F(QorpackCheckRepair, WithoutAnInstalledClientItNamesTheFullDownload) {
    QDir(gameDir_).removeRecursively();
    // With no installed client the single result line names a full download, exit 1, and no
    // request for the package is made.
    const QList<QJsonObject> lines = check(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["outcome"], "full-download");
    EXPECT_TRUE(lines[0]["reason"].toString().contains("no client"))
        << lines[0]["reason"].toString().toStdString();
    EXPECT_TRUE(ranges_.isEmpty());
    const ToolRun usage = runTool(builtProgram("qorpack"), {"check", "repair", "--dat", dat_});
    // Without --game-dir the command is refused with 64.
    EXPECT_EQ(usage.exitCode, 64);
}
