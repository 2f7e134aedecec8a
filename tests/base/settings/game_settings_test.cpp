// The game settings: the settings file's values, the main window's two drop-downs, the
// settings dialog's rules and the server's display defaults.
#include "settings/game_settings_flow.h"
#include "settings/settings_dialog.h"
#include "settings/settings_file.h"

#include "model/load_error.h"
#include "model/t_server_info.h"
#include "qstring_printer.h"
#include "settings_fixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace qor;
using namespace qor::test;

namespace {

// The settings dialog without a window: where it was placed, what it was shown, its answer.
class FakeSettingsDialog final : public ISettingsDialog {
public:
    // The main window's rectangle and the dialog size feed the centring. calls records the order
    // of the three dialog steps, and placedAt records where moveTo put the dialog.
    QRect mainWindow{100, 50, 977, 656};
    QSize size{264, 195};
    bool answer = false;
    QStringList calls;
    QPoint placedAt;

    QRect mainWindowGeometry() const override { return mainWindow; }
    QSize dialogSize() const override { return size; }
    void moveTo(const QPoint& topLeft) override {
        placedAt = topLeft;
        calls.append(QStringLiteral("moveTo"));
    }
    void LoadConfig() override { calls.append(QStringLiteral("LoadConfig")); }
    bool showModal() override {
        calls.append(QStringLiteral("showModal"));
        return answer;
    }
};

} // namespace

// 分辨率 under [客户端] becomes resolutionIndex. No file, no key, "5" or text that is not a number all
// give 8, while "4" and "-1" are kept as read. Only an index from 0 to 3 selects one of the four
// items. Any other index selects nothing and clears the stale g_sResolution to a null string.
TEST(GameSettings, TheResolutionIndexFromTheFileSelectsInTheMainWindow) {
    const QString clientKeys = QStringLiteral("[客户端]\r\n默认账号=玩家一\r\n");
    const struct {
        const char* name;
        std::optional<QString> file; // none: no settings file
        qint32 index;
        int selected;
        QString resolution;
    } cases[] = {
        {"no file", std::nullopt, 8, -1, QString()},
        {"no key", clientKeys, 8, -1, QString()},
        {"0", clientKeys + QStringLiteral("分辨率=0\r\n"), 0, 0, QStringLiteral("1280x800")},
        {"3", clientKeys + QStringLiteral("分辨率=3\r\n"), 3, 3, QStringLiteral("800x600")},
        {"4", clientKeys + QStringLiteral("分辨率=4\r\n"), 4, -1, QString()},
        {"5", clientKeys + QStringLiteral("分辨率=5\r\n"), 8, -1, QString()},
        {"not a number", clientKeys + QStringLiteral("分辨率=2x\r\n"), 8, -1, QString()},
        {"negative", clientKeys + QStringLiteral("分辨率=-1\r\n"), -1, -1, QString()},
    };
    for (const auto& c : cases) {
        SettingsRig rig;
        rig.settings.g_sResolution = QStringLiteral("stale");
        if (c.file)
            rig.writeText(*c.file);
        rig.flow().LoadSettings();
        rig.flow().FillResolutionList(rig.view);
        EXPECT_EQ(rig.settings.resolutionIndex, c.index) << c.name;
        EXPECT_EQ(rig.view.resolutionItems,
                  QStringList({"1280x800", "1920x1080", "1024x768", "800x600"}))
            << c.name;
        EXPECT_EQ(rig.view.resolutionSelected, c.selected) << c.name;
        EXPECT_EQ(rig.settings.g_sResolution, c.resolution) << c.name;
    }
}

// Without a file, every value already set stays as it was, and fullScreenText reads as "YES".
TEST(GameSettings, LoadReadsEveryValueAndAMissingFileChangesNothing) {
    SettingsRig rig;
    rig.settings.currentAccount = QStringLiteral("kept");
    rig.serverId = 9;
    rig.flow().LoadSettings(); // no file
    EXPECT_EQ(rig.settings.currentAccount, "kept");
    EXPECT_EQ(rig.serverId, 9);
    EXPECT_EQ(rig.settings.fullScreenText, "YES");

    // The FullScreen text under [Config] is stored upper-cased, and absent reads as "YES". 窗口化=0
    // reads as fullScreen false, and 垂直同步=5, not only 1, reads as verticalSync on.
    for (const QString& stored : {QStringLiteral("yes"), QStringLiteral("Yes"),
                                  QStringLiteral("YES"), QStringLiteral("no"), QString()}) {
        SettingsRig file;
        file.writeText((stored.isNull() ? QString()
                                        : QStringLiteral("[Config]\r\nFullScreen=") + stored +
                                              QStringLiteral("\r\n")) +
                       QStringLiteral("[客户端]\r\n默认账号=玩家 one\r\n默认服务器=12\r\n"
                                      "窗口化=0\r\n垂直同步=5\r\n"));
        file.flow().LoadSettings();
        // An absent value reads as on the first start (the launcher never writes it), so the
        // client gets the same value at every start; the switch starts off only for "YES".
        EXPECT_EQ(file.settings.fullScreenText, stored.isNull() ? "YES" : stored.toUpper());
        EXPECT_EQ(file.settings.currentAccount, "玩家 one");
        EXPECT_EQ(file.serverId, 12);
        EXPECT_FALSE(file.settings.fullScreen);
        EXPECT_TRUE(file.settings.verticalSync);
    }
}

// Keys already present are rewritten where they stand: 默认服务器 keeps its place with 42. Keys that
// are missing are appended to [客户端] in a fixed order, after its existing keys. Other keys and
// sections are left byte for byte, and fullScreenText is never written.
TEST(GameSettings, SaveWritesTheSixClientKeysAndLeavesTheRest) {
    SettingsRig rig;
    rig.writeText(QStringLiteral("[Config]\r\nFullScreen=yes\r\n[客户端]\r\n默认服务器=3\r\n"
                                 "other=kept\r\n[UerID]\r\npams=00ff\r\n"));
    rig.settings.currentAccount = QStringLiteral("玩家一");
    rig.serverId = 42;
    rig.settings.resolutionIndex = 2;
    rig.settings.fullScreen = true;
    rig.settings.verticalSync = false;
    rig.settings.downloadLimit = 20'000'000;
    rig.settings.fullScreenText = QStringLiteral("No"); // never written by the launcher
    ASSERT_TRUE(rig.flow().SaveSettings());
    EXPECT_EQ(fromAnsi(rig.bytes()), QStringLiteral("[Config]\r\nFullScreen=yes\r\n"
                                                    "[客户端]\r\n默认服务器=42\r\nother=kept\r\n"
                                                    "默认账号=玩家一\r\n分辨率=2\r\n窗口化=1\r\n"
                                                    "垂直同步=0\r\n下载限速=20000000\r\n"
                                                    "[UerID]\r\npams=00ff\r\n"));

    // Without a configured file nothing is read or written.
    SettingsRig none;
    // An empty fileName makes SaveSettings succeed without creating any file in the folder.
    none.settings.fileName.clear();
    EXPECT_TRUE(none.flow().SaveSettings());
    EXPECT_TRUE(QDir(none.dir.path()).entryList(QDir::Files).isEmpty());
}

// Whole non-negative numbers are kept, including those past 32 bits, with blanks around them
// trimmed. Negatives, units, fractions, an empty value and a number past 64 bits all read as 0.
// The saved text is the number read, so a save and a reload give the same limit.
TEST(GameSettings, TheDownloadLimitRoundTripsAndAnythingElseReadsAsOff) {
    const struct {
        const char* name;
        std::optional<QString> stored; // none: no key
        qint64 limit;
    } cases[] = {
        {"no key", std::nullopt, 0},
        {"off", QStringLiteral("0"), 0},
        {"a choice", QStringLiteral("5000000"), 5'000'000},
        {"beyond 32 bits", QStringLiteral("5000000000"), 5'000'000'000},
        {"blanks", QStringLiteral(" 2000000 "), 2'000'000},
        {"negative", QStringLiteral("-1000000"), 0},
        {"a unit", QStringLiteral("1MB"), 0},
        {"a fraction", QStringLiteral("1.5"), 0},
        {"empty", QString(), 0},
        {"beyond 64 bits", QStringLiteral("99999999999999999999"), 0},
    };
    for (const auto& c : cases) {
        SettingsRig rig;
        rig.writeText(QStringLiteral("[客户端]\r\n分辨率=1\r\n") +
                      (c.stored ? QStringLiteral("下载限速=") + *c.stored + QStringLiteral("\r\n")
                                : QString()));
        // Starting from 7 shows that loading always replaces the limit, even with 0 when the key
        // is absent.
        rig.settings.downloadLimit = 7; // a re-read replaces what the dialog chose before
        rig.flow().LoadSettings();
        EXPECT_EQ(rig.settings.downloadLimit, c.limit) << c.name;
        EXPECT_EQ(rig.settings.resolutionIndex, 1) << c.name;

        ASSERT_TRUE(rig.flow().SaveSettings());
        EXPECT_EQ(rig.ini().readString(u"客户端", u"下载限速", {}), QString::number(c.limit))
            << c.name;
        rig.settings.downloadLimit = 7;
        rig.flow().LoadSettings();
        EXPECT_EQ(rig.settings.downloadLimit, c.limit) << c.name;
    }
}

// Filling the level list always selects index 2 and sets g_nXnTask to 2, whatever it held. A
// change to -1, meaning nothing selected, leaves both g_nXnTask and g_sResolution as they were.
TEST(GameSettings, DownloadLevelIsSetBackToTheMiddleAndTheDropDownsChangeTheValues) {
    SettingsRig rig;
    rig.settings.g_nXnTask = 0;
    rig.flow().FillDownloadLevelList(rig.view);
    EXPECT_EQ(rig.view.levelItems, QStringList({"高速", "正常", "流畅", "节能"}));
    EXPECT_EQ(rig.view.levelSelected, 2);
    EXPECT_EQ(rig.settings.g_nXnTask, 2);

    rig.flow().XnComboboxChange(3);
    EXPECT_EQ(rig.settings.g_nXnTask, 3);
    rig.flow().XnComboboxChange(-1); // nothing selected
    EXPECT_EQ(rig.settings.g_nXnTask, 3);
    rig.flow().FillDownloadLevelList(rig.view); // the start button rebuilds the list
    EXPECT_EQ(rig.settings.g_nXnTask, 2);

    rig.flow().ResolutionComboboxChange(1, QStringLiteral("1920x1080"));
    EXPECT_EQ(rig.settings.resolutionIndex, 1);
    EXPECT_EQ(rig.settings.g_sResolution, "1920x1080");
    rig.flow().ResolutionComboboxChange(-1, QString());
    EXPECT_EQ(rig.settings.g_sResolution, "1920x1080");

    // A window without the boxes changes nothing.
    rig.view.resolutionBox = false;
    rig.view.levelBox = false;
    rig.settings.g_nXnTask = 0;
    rig.settings.resolutionIndex = 7;
    rig.flow().FillDownloadLevelList(rig.view);
    rig.flow().FillResolutionList(rig.view);
    EXPECT_EQ(rig.settings.g_nXnTask, 0);
    EXPECT_EQ(rig.settings.resolutionIndex, 7);
    EXPECT_EQ(rig.settings.g_sResolution, "1920x1080");
}

// The steps run as moveTo, LoadConfig, then showModal. The save callback runs only after OK, so
// Cancel leaves the file's bytes untouched. The dialog is centred: x = 100 + (977 - 264) / 2 = 456
// and y = 50 + (656 - 195) / 2 = 280.
TEST(SettingsDialog, CancelWritesNothingAndOkWritesAllSixKeys) {
    for (const bool ok : {false, true}) {
        SettingsRig rig;
        const QByteArray before =
            toAnsi(u"; the player's own line\r\n[客户端]\r\n默认服务器=5\r\n");
        rig.writeText(fromAnsi(before));
        rig.serverId = 5;
        FakeSettingsDialog dialog;
        dialog.answer = ok;
        ShowSettings(dialog, [&rig] { ASSERT_TRUE(rig.flow().SaveSettings()); });
        EXPECT_EQ(dialog.calls, QStringList({"moveTo", "LoadConfig", "showModal"}));
        EXPECT_EQ(dialog.placedAt, QPoint(100 + (977 - 264) / 2, 50 + (656 - 195) / 2));
        if (!ok) {
            EXPECT_EQ(rig.bytes(), before);
            continue;
        }
        const IniFile ini = rig.ini();
        for (const QStringView key :
             {u"默认账号", u"默认服务器", u"分辨率", u"窗口化", u"垂直同步", u"下载限速"})
            EXPECT_TRUE(ini.valueExists(u"客户端", key)) << key.toString().toStdString();
        // resolutionIndex was never set in this rig, so its default of 8 is what gets written.
        EXPECT_EQ(ini.readString(u"客户端", u"分辨率", {}), "8");
        EXPECT_TRUE(rig.bytes().startsWith(toAnsi(u"; the player's own line\r\n")));
    }
}

// Modes 640 pixels wide or narrower are dropped and duplicates are removed. The rest are sorted by
// width, then height, so 1024x600 comes before 1024x768. An empty list falls back to 800x600 and
// 1024x768.
TEST(SettingsDialog, ScreenSizesFromTheDisplayModes) {
    const struct {
        const char* name;
        QList<QSize> modes;
        QStringList list;
    } cases[] = {
        {"only 640-pixel modes", {{640, 480}, {640, 400}, {320, 200}}, {}},
        {"sorted, each once",
         {{1920, 1080}, {800, 600}, {1024, 768}, {800, 600}, {1920, 1200}, {1024, 600}, {640, 480}},
         {"800x600", "1024x600", "1024x768", "1920x1080", "1920x1200"}},
        {"641 is wider than 640", {{641, 480}}, {"641x480"}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListDisplayModes(c.modes), c.list) << c.name;
        EXPECT_EQ(screenSizeItems(ListDisplayModes(c.modes)),
                  c.list.isEmpty() ? QStringList({"800x600", "1024x768"}) : c.list)
            << c.name;
    }
}

// The flags shown are fullScreen inverted, verticalSync and do3D. The selected size is the item
// matching "widthxheight".
TEST(SettingsDialog, LoadConfigShowsTheSettingsAndOkKeepsTheChoice) {
    GameSettings settings;
    settings.fullScreen = true;
    settings.verticalSync = false;
    settings.do3D = true;
    settings.dialogWidth = 1920;
    settings.dialogHeight = 1080;
    const QStringList items{"800x600", "1024x768", "1920x1080"};
    SettingsDialogView view = settingsDialogView(settings, items);
    EXPECT_FALSE(view.chkWindow);
    EXPECT_FALSE(view.chkVBlank);
    EXPECT_TRUE(view.chk3D);
    EXPECT_EQ(view.screenSizeIndex, 2);
    // A size that is not listed: "1024x768", else the first entry, else none.
    settings.dialogWidth = 1600;
    EXPECT_EQ(settingsDialogView(settings, items).screenSizeIndex, 1);
    EXPECT_EQ(settingsDialogView(settings, {"1920x1080", "800x600"}).screenSizeIndex, 0);
    EXPECT_EQ(settingsDialogView(settings, {}).screenSizeIndex, -1);

    // OK keeps the dialog's flags, its size parsed from "1280x720" and its download limit.
    ASSERT_TRUE(
        keepSettingsDialogChoice(settings, {false, true, true, false, "1280x720", 10'000'000}));
    EXPECT_TRUE(settings.notClassic);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_TRUE(settings.verticalSync);
    EXPECT_FALSE(settings.do3D);
    EXPECT_EQ(QSize(settings.dialogWidth, settings.dialogHeight), QSize(1280, 720));
    EXPECT_EQ(settings.downloadLimit, 10'000'000);

    // No number on a side of the "x": nothing changes (the dialog stays open).
    for (const QString& text :
         {QStringLiteral("1280"), QStringLiteral("x720"), QStringLiteral("1280x"),
          QStringLiteral("1280x720x2"), QStringLiteral("axb"), QString()}) {
        const GameSettings before = settings;
        EXPECT_FALSE(keepSettingsDialogChoice(settings, {true, false, false, true, text, 0}))
            << text.toStdString();
        EXPECT_EQ(settings.notClassic, before.notClassic);
        EXPECT_EQ(settings.fullScreen, before.fullScreen);
        EXPECT_EQ(settings.dialogWidth, before.dialogWidth);
        EXPECT_EQ(settings.downloadLimit, before.downloadLimit);
    }
    // A dialog larger than the window: the halves are cut toward zero.
    EXPECT_EQ(centredOver(QRect(10, 10, 100, 100), QSize(103, 51)), QPoint(9, 34));
}

// Six fixed choices: off, then 1, 2, 5, 10 and 20 MB/s, where 1 MB is 1000000 bytes. Any other
// limit is inserted in order and selected. It is shown in MB/s when it is a whole number of
// millions, otherwise in B/s. For example, 1500000 lands at index 2 as "1500000 B/s", and
// 5000000000 is appended at index 6 as "5000 MB/s".
TEST(SettingsDialog, TheDownloadLimitsListTheChoicesAndKeepAnyOtherLimit) {
    const QStringList choices{"不限速", "1 MB/s", "2 MB/s", "5 MB/s", "10 MB/s", "20 MB/s"};
    const struct {
        qint64 limit;
        QStringList texts;
        int selected;
    } cases[] = {
        {0, choices, 0},
        {5'000'000, choices, 3},
        {20'000'000, choices, 5},
        {3'000'000, {"不限速", "1 MB/s", "2 MB/s", "3 MB/s", "5 MB/s", "10 MB/s", "20 MB/s"}, 3},
        {1'500'000,
         {"不限速", "1 MB/s", "1500000 B/s", "2 MB/s", "5 MB/s", "10 MB/s", "20 MB/s"},
         2},
        {12, {"不限速", "12 B/s", "1 MB/s", "2 MB/s", "5 MB/s", "10 MB/s", "20 MB/s"}, 1},
        {5'000'000'000, choices + QStringList{"5000 MB/s"}, 6},
    };
    for (const auto& c : cases) {
        GameSettings settings;
        settings.downloadLimit = c.limit;
        const SettingsDialogView view = settingsDialogView(settings, {"1024x768"});
        QStringList texts;
        for (const qint64 limit : view.downloadLimits)
            texts.append(downloadLimitText(limit));
        EXPECT_EQ(texts, c.texts) << c.limit;
        ASSERT_EQ(view.downloadLimitIndex, c.selected) << c.limit;
        // OK without touching the box keeps the limit.
        GameSettings kept;
        ASSERT_TRUE(keepSettingsDialogChoice(
            kept, {true, true, true, true, "1024x768", view.downloadLimits[c.selected]}));
        EXPECT_EQ(kept.downloadLimit, c.limit);
    }
}

// The three callbacks run in order: load the list, reread the player's file, show the servers. The
// server's defaults are applied between loading and rereading, so the file overrides them. Without
// a file, fullScreen ends false and verticalSync true. With 窗口化=1 and 垂直同步=0 in the file, both are
// reversed.
TEST(GameSettings, EveryServerListBringsTheServersDefaultsThenThePlayersFile) {
    for (const bool hasFile : {false, true}) {
        SettingsRig rig;
        if (hasFile)
            rig.writeText(QStringLiteral("[客户端]\r\n窗口化=1\r\n垂直同步=0\r\n"));
        rig.settings.do3D = false;
        rig.settings.notClassic = true;
        rig.settings.fullScreen = true;
        rig.settings.dialogWidth = 800;
        rig.settings.dialogHeight = 600;
        TServerInfo info;
        QStringList steps;
        ApplyServerDefaults(QStringLiteral("the list"), info, rig.settings,
                            {[&](const QString& text) { steps.append("load " + text); },
                             [&] {
                                 steps.append("LoadSettings");
                                 rig.flow().LoadSettings();
                             },
                             [&] { steps.append("ShowServerList"); }});
        EXPECT_EQ(steps, QStringList({"load the list", "LoadSettings", "ShowServerList"}));
        EXPECT_TRUE(rig.settings.do3D);
        EXPECT_FALSE(rig.settings.notClassic);
        EXPECT_EQ(QSize(rig.settings.dialogWidth, rig.settings.dialogHeight), QSize(1024, 768));
        EXPECT_EQ(rig.settings.fullScreen, hasFile);
        EXPECT_EQ(rig.settings.verticalSync, !hasFile);
    }

    // 800 x 600 from the server; a list that does not load changes nothing and fills nothing.
    GameSettings settings;
    TServerInfo info;
    info.FDisplaySize = ds800;
    // ds800 gives the size 800 x 600 where the default gives 1024 x 768.
    ApplyServerDefaults({}, info, settings, {[](const QString&) {}, {}, {}});
    EXPECT_EQ(QSize(settings.dialogWidth, settings.dialogHeight), QSize(800, 600));
    info.FDisplaySize = dsNormal;
    info.FDo3D = false;
    bool filled = false;
    // A loader that throws lets ModelLoadError pass out. FDo3D false is then never applied, and
    // the show callback never runs.
    EXPECT_THROW(
        ApplyServerDefaults(
            {}, info, settings,
            {[](const QString&) { throw ModelLoadError("bad list"); }, {}, [&] { filled = true; }}),
        ModelLoadError);
    EXPECT_TRUE(settings.do3D);
    EXPECT_FALSE(filled);
}

TEST(SettingsFile, NamedAfterTheTitleInTheSettingsFolder) {
    QTemporaryDir dir;
    // XDG_CONFIG_HOME points into the temporary folder for this test only. The file is
    // <config>/qorlauncher/<title>.ini, and the folder is created by the call.
    const ScopedVariable config("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    const QString folder = dir.filePath("config/qorlauncher");
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the settings folder is the temporary folder on Windows (platform_test)";
#endif
    EXPECT_EQ(GetSettingsFileName(QStringLiteral("青云志")), folder + "/青云志.ini");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A title never names another folder.
    EXPECT_EQ(GetSettingsFileName(QStringLiteral("../a\\b")), folder + "/.._a_b.ini");
}

TEST(GameSettings, PythonConfigParserReadsTheLaunchersFile) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the independent reader (Python's configparser) is a program of the host";
#endif
    // Python's configparser reads the file as an independent check. interpolation=None keeps "%"
    // literal, optionxform=str keeps the keys' case, and the bytes are decoded as GBK.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is needed (scripts/deps installs it)";
    SettingsRig rig;
    rig.writeText(QStringLiteral("[Config]\r\nFullScreen=NO\r\n"));
    rig.settings.currentAccount = QStringLiteral("玩家 one");
    rig.serverId = 1007;
    rig.settings.resolutionIndex = 1;
    ASSERT_TRUE(rig.flow().SaveSettings());
    rig.chooseServer(QStringLiteral("1007"));
    rig.signIn(QStringLiteral("玩家 one"), QStringLiteral("pw"));

    QProcess process;
    process.start(python,
                  {QStringLiteral("-c"),
                   QStringLiteral("import configparser, json, sys\n"
                                  "p = configparser.ConfigParser(interpolation=None)\n"
                                  "p.optionxform = str\n"
                                  "p.read_string(open(sys.argv[1], 'rb').read().decode('gbk'))\n"
                                  "print(json.dumps({s: dict(p[s]) for s in p.sections()}))\n"),
                   rig.settings.fileName});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(read["Config"].toObject(), QJsonObject({{"FullScreen", "NO"}}));
    EXPECT_EQ(read[QStringLiteral("客户端")].toObject(),
              QJsonObject({{QStringLiteral("默认账号"), QStringLiteral("玩家 one")},
                           {QStringLiteral("默认服务器"), "1007"},
                           {QStringLiteral("分辨率"), "1"},
                           {QStringLiteral("窗口化"), "0"},
                           {QStringLiteral("垂直同步"), "1"},
                           {QStringLiteral("下载限速"), "0"}}));
    EXPECT_EQ(read["UerID"].toObject()["pams"].toString(), rig.pams());
}

#ifdef Q_OS_UNIX
// The previous file is over 200 bytes, so a 200-byte RLIMIT_FSIZE stops a rewrite part-way.
// SIGXFSZ is ignored so that the write fails with an error instead of the signal ending the
// process.
TEST(GameSettings, AWriteThatFailsHalfWayLeavesThePreviousFile) {
    SettingsRig rig;
    rig.chooseServer(QStringLiteral("7"));
    rig.signIn(QStringLiteral("first"), QStringLiteral("pw"));
    const QByteArray previous = rig.bytes();
    ASSERT_GT(previous.size(), 200);
    rig.settings.currentAccount = QString(600, QLatin1Char('x'));

    // A file size limit makes the write fail part-way, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status settingsSaved = rig.flow().SaveSettings();
    rig.signIn(QStringLiteral("second"), QStringLiteral("pw"));
    // The limit and handler are restored before any check, so a failing check cannot leave them in
    // place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // The settings save and the second sign-in both fail. The file keeps its previous bytes and
    // only the first account. No temporary or hidden file is left beside it.
    EXPECT_FALSE(settingsSaved);
    EXPECT_EQ(rig.bytes(), previous);
    EXPECT_EQ(rig.storedAccounts(), QStringList{"first"});
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("青云志.ini")});
}
#endif
