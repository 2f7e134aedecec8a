// Update tools and the update manager against qordev: what is fetched, where it goes, and that
// nothing unverified or outside its folder is ever installed.
#include "codec/md5_digest.h"
#include "common/status_line.h"
#include "fake_window.h"
#include "model/t_server_info.h"
#include "package_fixture.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/seen_md5_list.h"
#include "update/t_http_update_tool.h"
#include "update/t_update_manager.h"
#include "update/update_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Some tests below use the lower-case form of this digest, so digests are compared without regard
// to letter case.
QString md5Of(const QByteArray& bytes) {
    return md5Hex(bytes);
}

// '$' puts a path under the resource folder, a leading ".\\" is dropped, backslashes become '/',
// and every result ends with '/'. ".." is allowed while the path stays inside its base, so
// "Sub\\..\\Other" is kept as written. Paths under '$' must stay inside the resource folder:
// "$Sub\\..\\..\\Data" resolves to /game/Data, which is inside home, yet it is refused.
TEST(UpdateTargetPath, FollowsThePathRulesAndRefusesToClimb) {
    const struct {
        const char* path;
        const char* expected; // relative to the home; nullptr: refused
    } cases[] = {
        {"$Sub", "QorResource/Sub/"},
        {"$\\Sub\\", "QorResource/Sub/"},
        {".\\Sub", "Sub/"},
        {"Sub\\Deep", "Sub/Deep/"},
        {"", ""},
        {"\\", ""},
        {"$", "QorResource/"},
        {"Sub\\..\\Other", "Sub/../Other/"},
        {"..\\Out", nullptr},
        {".\\..\\Out", nullptr},
        {"Sub\\..\\..\\", nullptr},
        {"$..\\Out", nullptr},
        {"$Sub\\..\\..\\Data", nullptr},
    };
    for (const auto& c : cases) {
        const Result<QString> path =
            updateTargetPath(QString::fromUtf8(c.path), "/game", "QorResource\\");
        if (!c.expected) {
            EXPECT_FALSE(path) << c.path;
            continue;
        }
        ASSERT_TRUE(path) << c.path << " " << path.error().toStdString();
        EXPECT_EQ(*path, "/game/" + QString::fromUtf8(c.expected)) << c.path;
    }
}

// A tool that "fetches" a fixed content, for the need check.
class NoFetchTool : public TUpdateTool {
public:
    using TUpdateTool::TUpdateTool;
    qint64 Size() const override { return 0; }
    bool DoDownload() override { return false; }
};

TEST(UpdateTool, NeedCheckByListedDigest) {
    QTemporaryDir home;
    const QByteArray content = "current content";
    writeBytes(home.filePath("here.txt"), content);
    const QString md5 = md5Of(content);
    const struct {
        const char* file;
        QString code;
        bool need;
    } cases[] = {
        {"here.txt", md5, false},           {"here.txt", md5.toLower(), false},
        {"here.txt", md5Of("other"), true}, {"here.txt", "", false},
        {"missing.txt", md5, true},         {"missing.txt", "", true},
    };
    for (const auto& c : cases) {
        TUpdateItem item;
        item.SetFileName(c.file);
        item.SetCode(c.code);
        NoFetchTool tool(item);
        tool.HomePath = home.path();
        QStringList printed;
        tool.OnPrint = [&printed](TUpdateItem&, const QString& text) { printed.append(text); };
        EXPECT_EQ(tool.CheckNeedUpdate(), c.need) << c.file << " " << c.code.toStdString();
        // Each check prints exactly one line: the checking message with the file name.
        EXPECT_EQ(printed, QStringList{QStringLiteral("正在检查：") + c.file});
        // A current item produces nothing else.
        if (!c.need) {
            printed.clear();
            EXPECT_EQ(tool.Download().kind, ToolOutcome::Current);
            EXPECT_EQ(printed, QStringList{QStringLiteral("正在检查：") + c.file});
        }
    }
    // A check of one's own replaces the built-in one.
    TUpdateItem item;
    item.SetFileName("missing.txt");
    NoFetchTool tool(item);
    tool.HomePath = home.path();
    // The handler sets need to false for a file that is missing, which the built-in check would
    // have marked as needed.
    tool.OnCheckNeedUpdateEvent = [](TUpdateItem&, bool& need) { need = false; };
    EXPECT_FALSE(tool.CheckNeedUpdate());
}

// One file served by qordev at path.
struct Served {
    const char* path;
    QByteArray bytes;
};

// A list entry to add. It defaults to an enabled system file that is not a zip.
struct ItemSpec {
    const char* url; // served path
    const char* path;
    const char* fileName;
    QString code;
    bool zip = false;
    TutDownType type = dtSystem;
    bool enabled = true;
};

TEST(UpdateManager, InstallsOnlyVerifiedFilesInsideTheirFolders) {
    QTemporaryDir dir;
    const QByteArray plain = packageBytes(200 * 1000);
    const QByteArray inner = "the file the list names";
    const QByteArray zip = zipBytes({{"data/inner.bin", inner}, {"data/deep/other.txt", "x"}});
    const QList<Served> served = {{"/f/plain.bin", plain},    {"/f/pack.zip", zip},
                                  {"/f/bad.bin", "tampered"}, {"/f/disabled.bin", "d"},
                                  {"/f/climb.bin", "c"},      {"/f/bg.bin", "b"},
                                  {"/f/current.bin", "cur"},  {"/f/nodigest.bin", "free"}};
    QJsonObject packages;
    for (const Served& s : served)
        packages.insert(
            s.path,
            QJsonObject{{"versions",
                         QJsonArray{writeBytes(dir.filePath(QString(s.path).mid(3)), s.bytes)}}});
    QordevRunner qordev({{"packages", packages}});

    const QString home = dir.filePath("home");
    QDir().mkpath(home);
    // The served "tampered" bytes do not match the listed digest, so this old content must
    // survive.
    writeBytes(home + "/bad.bin", "old and kept");
    writeBytes(home + "/current.bin", "cur");
    const ItemSpec specs[] = {
        {"/f/plain.bin", "$Sub", "plain.bin", md5Of(plain)},
        {"/f/pack.zip", ".\\Pack", "data/inner.bin", md5Of(inner).toLower(), true},
        {"/f/bad.bin", "", "bad.bin", md5Of("what the list promised")},
        {"/f/disabled.bin", "", "disabled.bin", md5Of("d"), false, dtSystem, false},
        {"/f/climb.bin", "..\\out", "climb.bin", md5Of("c")},
        {"/f/bg.bin", "", "bg.bin", md5Of("b"), false, dtBackground},
        {"/f/current.bin", "", "current.bin", md5Of("cur")},
        {"/f/nodigest.bin", "\\", "nodigest.bin", ""},
    };
    TServerInfo info;
    info.SetResFolder("Res\\");
    for (const ItemSpec& s : specs) {
        TUpdateItem& item = *info.UpdateItems().Add();
        item.SetUrl(qordev.url(s.url));
        item.SetPath(s.path);
        item.SetFileName(s.fileName);
        item.SetCode(s.code);
        item.SetZip(s.zip);
        item.SetDownType(s.type);
        item.SetEnable(s.enabled);
    }

    TUpdateManager manager(info);
    manager.HomePath = home;
    QStringList printed;
    int begun = 0;
    int ended = 0;
    qint64 lastPosition = 0;
    manager.OnPrint = [&printed](TUpdateItem&, const QString& text) { printed.append(text); };
    manager.OnFileBegin = [&begun] { ++begun; };
    manager.OnFileEnd = [&ended] { ++ended; };
    manager.OnProgress = [&lastPosition](TUpdateItem&, qint64, qint64 position) {
        lastPosition = std::max(lastPosition, position);
    };
    // Only enabled system items are handled: 8 entries minus the disabled and background ones
    // gives 6. Each of the 6 raises begin and end, including the refused and the current one.
    const QList<ItemOutcome> outcomes = manager.DownloadBy(dtSystem);

    EXPECT_EQ(begun, 6);
    EXPECT_EQ(ended, 6);
    EXPECT_EQ(lastPosition, plain.size());
    ASSERT_EQ(outcomes.size(), 6);
    const struct {
        const char* file;
        ToolOutcome::Kind kind;
        QString target;
    } expected[] = {
        {"plain.bin", ToolOutcome::Installed, home + "/Res/Sub/plain.bin"},
        {"data/inner.bin", ToolOutcome::Installed, home + "/Pack/data/inner.bin"},
        {"bad.bin", ToolOutcome::Failed, home + "/bad.bin"},
        {"climb.bin", ToolOutcome::Failed, ""},
        {"current.bin", ToolOutcome::Current, home + "/current.bin"},
        {"nodigest.bin", ToolOutcome::Installed, home + "/nodigest.bin"},
    };
    // Outcomes follow list order, and the refused climb.bin has an empty target because no path
    // was ever formed for it.
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].FileName, expected[i].file);
        EXPECT_EQ(outcomes[i].outcome.kind, expected[i].kind) << expected[i].file;
        EXPECT_EQ(outcomes[i].target, expected[i].target) << expected[i].file;
    }
    EXPECT_EQ(readBytes(home + "/Res/Sub/plain.bin"), plain);
    EXPECT_EQ(readBytes(home + "/Pack/data/inner.bin"), inner);
    EXPECT_EQ(readBytes(home + "/Pack/data/deep/other.txt"), "x");
    EXPECT_EQ(readBytes(home + "/bad.bin"), "old and kept");
    EXPECT_EQ(readBytes(home + "/nodigest.bin"), "free");
    EXPECT_FALSE(QFileInfo::exists(home + "/disabled.bin"));
    EXPECT_FALSE(QFileInfo::exists(home + "/bg.bin"));
    // out is the folder "..\\out" would reach from home.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    EXPECT_TRUE(printed.contains(QStringLiteral("更新失败：bad.bin")));
    EXPECT_TRUE(printed.contains(QStringLiteral("更新失败：climb.bin")));
    EXPECT_FALSE(printed.contains(QStringLiteral("更新完成：bad.bin")));
    EXPECT_TRUE(printed.contains(QStringLiteral("更新完成：plain.bin")));
    // Nothing is asked for an item that is refused, current, disabled or of the other type.
    for (const char* path : {"/f/climb.bin", "/f/current.bin", "/f/disabled.bin", "/f/bg.bin"})
        EXPECT_TRUE(qordev.requests(path).isEmpty()) << path;
    // The download request carries the tool's own User-Agent.
    EXPECT_EQ(
        qordev.requests("/f/plain.bin").first().value("headers").toObject().value("User-Agent"),
        THttpUpdateTool::kUserAgent);
}

} // namespace

namespace {

// Keeps only the message text, in order.
class Lines : public IStatusLine {
public:
    void Print(TMessageType, const QString& message) override { lines.append(message); }
    QStringList lines;
};

// The start button's two runs: the bars count the items, the closing message, the flag.
TEST(UpdateFiles, ProgressOnTheBarsAndTheFilesReadyFlag) {
    QTemporaryDir dir;
    QordevRunner qordev(packageConfig("/f/a.bin", {writeBytes(dir.filePath("a.bin"), "a")}));
    TServerInfo info;
    for (TutDownType type : {dtSystem, dtSystem, dtBackground}) {
        TUpdateItem& item = *info.UpdateItems().Add();
        item.SetUrl(qordev.url("/f/a.bin"));
        // Count is read after Add, so the files are named a1.bin, a2.bin and a3.bin.
        item.SetFileName(QStringLiteral("a%1.bin").arg(info.UpdateItems().Count()));
        item.SetDownType(type);
    }
    for (TutDownType type : {dtSystem, dtBackground}) {
        FakeLauncherView bars;
        Lines status;
        const UpdateFilesResult result =
            updateFiles({info, dir.filePath("home"), status, &bars, {}}, type);
        const int count = type == dtSystem ? 2 : 1;
        EXPECT_EQ(bars.progressMaximum[int(IProgressView::Bar::All)], count);
        // Each item advances the bar once at its end (the tool raises no begin or end event).
        EXPECT_EQ(bars.progressPosition[int(IProgressView::Bar::All)], count);
        EXPECT_EQ(bars.progressPosition[int(IProgressView::Bar::Current)], 1);
        EXPECT_EQ(status.lines.last(),
                  type == dtSystem ? "关键更新完成,请进入游戏" : "所有后台文件更新完成...");
        // The flag is set only by the background run.
        EXPECT_EQ(result.filesReady, type == dtBackground) << "background items are pending";
        EXPECT_EQ(result.items.size(), count);
    }
}

// A file whose update failed is taken from the next list again; one installed or found
// current is not. An installed file replaces the old one in one step.
TEST(UpdateFiles, OnlyInstalledOrCurrentFilesAreRecordedAsSeen) {
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    QordevRunner qordev(packageConfig("/f/a.bin", {writeBytes(dir.filePath("a.bin"), "new")}));
    QDir().mkpath(home);
    writeBytes(home + "/current.bin", "current");
    writeBytes(home + "/a.bin", "old");
    TServerInfo info;
    const struct {
        const char* file;
        const char* path;
        QString md5;
    } items[] = {{"a.bin", "/f/a.bin", md5Of("new")},
                 {"missing.bin", "/f/missing.bin", md5Of("missing")},
                 {"current.bin", "/f/current.bin", md5Of("current")}};
    for (const auto& i : items) {
        TUpdateItem& item = *info.UpdateItems().Add();
        item.SetUrl(qordev.url(i.path));
        item.SetFileName(QLatin1StringView(i.file));
        item.SetCode(i.md5);
        item.SetDownType(dtSystem);
    }
    const QString seen = dir.filePath("DirMd5.txt");
    Lines status;
    // missing.bin is not served, so its update fails.
    updateFiles({info, home, status, nullptr, seen}, dtSystem);
    EXPECT_EQ(readBytes(home + "/a.bin"), "new");
    EXPECT_EQ(QDir(home).entryList(QDir::Files),
              QStringList({"a.bin", "current.bin"})); // no partial copy left beside them
    const Result<SeenMd5List> recorded = SeenMd5List::load(seen);
    ASSERT_TRUE(recorded);
    // The digests are recorded in list order, and the failed missing.bin is left out, so the next
    // list offers it again.
    EXPECT_EQ(recorded->lines(), QStringList({md5Of("new"), md5Of("current")}));
}

} // namespace
