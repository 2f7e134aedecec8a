// The start-up sequence driven with a fake system and fake message boxes.
#include "common/dialogs.h"
#include "app/launcher_state.h"
#include "app/startup.h"
#include "common/texts.h"

#include "dat_fixture.h"
#include "qstring_printer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Records each call with a side effect as one line in calls, so a test can compare the exact
// order. currentDirectory() and canShowMessages() are not recorded, so they never appear there.
// The public fields are set by a test before begin() and decide what each call returns.
class FakeSystem final : public IStartupSystem {
public:
    QStringList calls; // every call in order
    // Held lets start-up go on. HeldElsewhere marks a second launcher, and Unavailable makes
    // takeMutex return the error text "refused".
    MutexState mutex = MutexState::Held;
    // What activateRunningLauncher returns; the test at 134 shows begin() gives 0 either way.
    bool answers = true;
    // Empty means the switch worked. A value such as -2 ends up at the end of a message box text.
    std::optional<long> colorDepthFailure;
    // Differs from the launcher folder, so a "cd" is expected; a test sets it to launcherDir() to
    // show that no "cd" is made then.
    QString directory = QStringLiteral("/elsewhere");
    // Returned by canShowMessages(); with false, an unreadable configuration produces no message
    // box.
    bool display = false;

    MutexTake takeMutex(const QString& name) override {
        calls << QStringLiteral("mutex ") + name;
        return {mutex, mutex == MutexState::Unavailable ? QStringLiteral("refused") : QString()};
    }
    bool activateRunningLauncher(const QString& name) override {
        calls << QStringLiteral("activate ") + name;
        return answers;
    }
    std::optional<long> fixColorDepth() override {
        calls << QStringLiteral("colour depth");
        return colorDepthFailure;
    }
    QString currentDirectory() const override { return directory; }
    bool setCurrentDirectory(const QString& path) override {
        calls << QStringLiteral("cd ") + path;
        // Stores the path so a later currentDirectory() sees the folder that was changed into.
        directory = path;
        return true;
    }
    void addFirewallException(const QString& name, const QString& path) override {
        calls << QStringLiteral("firewall %1 %2").arg(name, path);
    }
    bool canShowMessages() const override { return display; }
};

// Keeps every box in order and always answers Ok, ignoring the buttons asked for.
class FakeDialogs final : public IDialogs {
public:
    struct Box {
        QString text;
        QString caption;
        Icon icon;
    };
    QList<Box> boxes;

    Answer messageBox(const QString& text, const QString& caption, Icon icon, Buttons) override {
        boxes.append({text, caption, icon});
        return Answer::Ok;
    }
};

// Members are built in declaration order, so dir, state, system and dialogs exist before startup
// takes them as references; moving startup above them would hand it unbuilt objects.
struct StartupFixture {
    QTemporaryDir dir;
    LauncherState state;
    FakeSystem system;
    FakeDialogs dialogs;
    LauncherStartup startup{state, system, dialogs};

    // The executable path is dir/game/qorlauncher, and the configuration sits beside it with
    // ".dat" appended. A null array writes no file at all, which is how the test at 110 gets a
    // missing configuration.
    explicit StartupFixture(const QByteArray& dat) {
        state.exePath = dir.filePath("game/qorlauncher");
        state.datPath = state.exePath + ".dat";
        QDir(dir.path()).mkpath("game");
        if (!dat.isNull())
            writeFile(state.datPath, dat);
    }
    // Absolute, with a trailing slash, to match the text of the "cd" call exactly.
    QString launcherDir() const { return QDir(dir.filePath("game")).absolutePath() + u'/'; }
};

} // namespace

// By the end of settle() the fake must have seen the mutex, then the colour depth, then the change
// into the launcher folder, then the firewall entry. The mutex name is "_QOR_LOGIN_" plus the
// title read from the configuration, and the same title becomes the window title.
TEST(Startup, RunsTheStepsInOrderWithTheConfigurationReadOnce) {
    StartupFixture f(datWithTitle(QStringLiteral("青云")));
    EXPECT_EQ(f.startup.begin(), std::nullopt);
    EXPECT_EQ(f.state.config.record.Title(), QStringLiteral("青云"));
    EXPECT_EQ(f.state.windowTitle, QStringLiteral("青云"));
    EXPECT_EQ(f.state.mutexName, QStringLiteral("_QOR_LOGIN_青云"));
    f.startup.settle();
    EXPECT_EQ(f.system.calls,
              QStringList({QStringLiteral("mutex _QOR_LOGIN_青云"), "colour depth",
                           "cd " + f.launcherDir(),
                           "firewall QorLogin " + QDir::toNativeSeparators(f.state.exePath)}));
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
    EXPECT_FALSE(f.state.terminationRequested());

    // Started from its own folder, it stays there.
    StartupFixture home(datWithTitle(QStringLiteral("t")));
    home.system.directory = home.launcherDir();
    ASSERT_EQ(home.startup.begin(), std::nullopt);
    home.startup.settle();
    EXPECT_FALSE(home.system.calls.join(u'|').contains(u"cd "));
}

// Four unreadable configurations: no file, 5 bytes, 4000 bytes of noise, and the good file cut
// down to its last 1979 bytes. Each is tried with and without a display, and begin() must return 1
// without making a single system call.
TEST(Startup, AConfigurationThatCannotBeReadEndsItBeforeAnythingElse) {
    const QByteArray good = datWithTitle(QStringLiteral("t"));
    for (const QByteArray& dat :
         {QByteArray(), QByteArray("short"), noise(4000), good.right(1979)}) {
        for (const bool display : {false, true}) {
            StartupFixture f(dat);
            f.system.display = display;
            EXPECT_EQ(f.startup.begin(), 1);
            // No mutex (so no broken launcher blocks another), no display change, nothing else.
            EXPECT_TRUE(f.system.calls.isEmpty()) << f.system.calls.join(u'|').toStdString();
            EXPECT_TRUE(f.state.terminationReason().contains(f.state.datPath))
                << f.state.terminationReason().toStdString();
            // A message box only where a player can see and close it.
            ASSERT_EQ(f.dialogs.boxes.size(), display ? 1 : 0);
            if (display) {
                // The box text is kCannotStart followed by the termination reason, and that reason
                // names the .dat path.
                EXPECT_TRUE(f.dialogs.boxes[0].text.startsWith(texts::kCannotStart));
                EXPECT_TRUE(f.dialogs.boxes[0].text.endsWith(f.state.terminationReason()));
                EXPECT_EQ(f.dialogs.boxes[0].caption, texts::kHintCaption);
                EXPECT_EQ(f.dialogs.boxes[0].icon, IDialogs::Icon::Error);
            }
        }
    }
}

// With the mutex held by another launcher, begin() returns 0 after only the mutex and activate
// calls, whether or not the first launcher answers.
TEST(Startup, ASecondLauncherWithTheTitleRaisesTheFirstAndEnds) {
    for (const bool answers : {true, false}) {
        StartupFixture f(datWithTitle(QStringLiteral("青云")));
        f.system.mutex = IStartupSystem::MutexState::HeldElsewhere;
        f.system.answers = answers;
        EXPECT_EQ(f.startup.begin(), 0);
        EXPECT_EQ(f.system.calls, QStringList({QStringLiteral("mutex _QOR_LOGIN_青云"),
                                               QStringLiteral("activate _QOR_LOGIN_青云")}));
    }
    // A mutex the system refuses does not keep the launcher from running.
    StartupFixture refused(datWithTitle(QStringLiteral("t")));
    refused.system.mutex = IStartupSystem::MutexState::Unavailable;
    EXPECT_EQ(refused.startup.begin(), std::nullopt);
    // Reaching the colour depth step proves start-up went past the refused mutex.
    EXPECT_TRUE(refused.system.calls.contains("colour depth"));
}

TEST(Startup, AFailedColourDepthSwitchIsShownAndStartUpGoesOn) {
    StartupFixture f(datWithTitle(QStringLiteral("青云")));
    f.system.colorDepthFailure = -2;
    EXPECT_EQ(f.startup.begin(), std::nullopt);
    ASSERT_EQ(f.dialogs.boxes.size(), 1);
    // The failure code is appended as decimal text to kColorDepthFailed.
    EXPECT_EQ(f.dialogs.boxes[0].text, texts::kColorDepthFailed.toString() + "-2");
    // The caption is the configured title, not kHintCaption, and no icon is shown.
    EXPECT_EQ(f.dialogs.boxes[0].caption, QStringLiteral("青云"));
    EXPECT_EQ(f.dialogs.boxes[0].icon, IDialogs::Icon::None);
}
