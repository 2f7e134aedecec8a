/*
 * Tests the launcher's application object against a state shaped the way start-up leaves it, with
 * a .dat written into a temporary folder from a record carrying a title and a game id, then read
 * back into the configuration. The first test covers creation: the record is copied into the
 * state, the selected server is reset to 0, and a 10 ms timer stays idle until Open. The second
 * covers Print and PrintEx, which write into every TuInfLable under the main window once one is
 * set and do nothing before that. The third covers FormCreate, which copies the title and the home
 * path onto the windows.
 */
#include "client_app.h"

#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "controls/tu_inf_lable.h"
#include "dat_fixture.h"
#include "forms/main_form.h"
#include "forms/splash_form.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// A state as start-up leaves it: the configuration read.
struct AppFixture {
    // Owns the folder that holds the launcher path and its .dat; the folder is removed when the
    // fixture goes out of scope.
    QTemporaryDir dir;
    LauncherState state;
    AppFixture() {
        state.exePath = dir.filePath("qorlauncher");
        state.datPath = state.exePath + ".dat";
        DatContents contents;
        contents.record = recordWith(
            {{ExeField::Title, QStringLiteral("青云")}, {ExeField::GameId, QStringLiteral("5")}});
        writeFile(state.datPath, buildOrFail(contents));
        // If the .dat cannot be read, a default configuration is kept, and the later title checks
        // then fail rather than the fixture.
        state.config = readLauncherConfig(state.datPath).valueOr(LauncherConfig());
        state.windowTitle = state.config.record.Title();
    }
};

QColor textColor(const QLabel& label) {
    return label.palette().color(QPalette::WindowText);
}

} // namespace

TEST(TuClientApp, CreateCopiesTheRecordAndLeavesTheTickOff) {
    AppFixture f;
    f.state.selectedServerId = 7;
    // With the .dat gone, the constructor passing shows that it works only from the configuration
    // already held in the state.
    QFile::remove(f.state.datPath); // creation reads nothing: start-up did
    TuClientApp app(f.state);
    EXPECT_FALSE(f.state.terminationRequested());
    EXPECT_EQ(f.state.exeInfo.bytes(), f.state.config.record.bytes());
    // Set to 7 just before the constructor runs, so 0 here shows that creation resets the choice.
    EXPECT_EQ(f.state.selectedServerId, 0);
    EXPECT_EQ(app.timer()->interval(), 10);
    EXPECT_FALSE(app.timer()->isActive());
    app.Open();
    EXPECT_TRUE(app.timer()->isActive());
    EXPECT_EQ(TuClientApp::GetTitle(f.state), QStringLiteral("青云"));
}

TEST(TuClientApp, PrintColoursEveryStatusLabelAndNeedsAMainWindow) {
    AppFixture f;
    TuClientApp app(f.state);
    // No main window is set yet, so this call has no labels to reach and must neither fail nor
    // crash.
    app.Print(mtError, "before the window"); // nothing happens, nothing fails

    TSplashForm_Login_Qorvan splash(TuClientApp::GetTitle(f.state));
    auto* form = new TMainForm(f.state, &splash);
    auto* one = new TuInfLable(form);
    auto* two = new TuInfLable(form);
    // A plain QLabel among the status labels; its text must stay as it is, because only TuInfLable
    // children are written.
    auto* plain = new QLabel(QStringLiteral("untouched"), form);
    app.setMainForm(form);

    struct Case {
        TMessageType type;
        QColor color;
    };
    // Each message kind paired with its colour: yellow for warnings, red for errors, green for
    // normal messages; both status labels must take the text and the colour each time.
    for (const Case& c : {Case{mtWaringin, QColor(255, 255, 0)}, Case{mtError, QColor(255, 0, 0)},
                          Case{mtNormal, QColor(0, 255, 0)}}) {
        app.Print(c.type, QStringLiteral("服务器状态良好"));
        for (TuInfLable* label : {one, two}) {
            EXPECT_EQ(label->text(), QStringLiteral("服务器状态良好"));
            EXPECT_EQ(textColor(*label), c.color);
        }
    }
    // Kind 7 matches none of the cases above, so the text still changes, but the colour stays the
    // green left by the mtNormal case.
    app.Print(static_cast<TMessageType>(7), QStringLiteral("other kind"));
    EXPECT_EQ(one->text(), "other kind");
    EXPECT_EQ(textColor(*one), QColor(0, 255, 0)); // an unknown kind keeps the colour
    // PrintEx with a null first argument still reaches the status labels.
    app.PrintEx(nullptr, "progress");
    EXPECT_EQ(two->text(), "progress");
    EXPECT_EQ(plain->text(), "untouched");
}

TEST(TuClientApp, TheMainWindowTakesTheTitleAndTheHomePath) {
    AppFixture f;
    TuClientApp app(f.state);
    TSplashForm_Login_Qorvan splash(TuClientApp::GetTitle(f.state));
    auto* form = new TMainForm(f.state, &splash);
    form->FormCreate();
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("青云"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("青云"));
    // No skin has been loaded, so this is the size the main window gets from FormCreate alone.
    EXPECT_EQ(form->size(), QSize(977, 656));
    // The home path is the launcher's own folder with a trailing separator; converting separators
    // first lets the check also work on Windows.
    EXPECT_EQ(QDir::fromNativeSeparators(f.state.uHomePath), f.dir.path() + "/");
}
