// The launcher's window and application object as its entry builds them, against a qordev,
// offscreen: for the tests that drive the window from start-up on.
#pragma once

#include "app/client_start.h"
#include "app/launcher_config.h"
#include "controls/tu_lable.h"
#include "forms/upgrade_download_form.h"

#include "dat_fixture.h"
#include "qordev_runner.h"
#include "recorded_game_dir.h"
#include "window_fixture.h"

#include <QTemporaryDir>

namespace qor::test {

// One skin control of 200 x 200 pixels.
inline QString skinObject(const QString& name, const QString& className) {
    return QStringLiteral("  object %1: %2\n    Width = 200\n    Height = 200\n  end\n")
        .arg(name, className);
}

// The launcher as its entry builds it, on a .dat whose first address fails (an HTML page) and
// whose second is qordev's edition, with qordev's account service; `skinControls` are the skin's
// controls.
struct Launcher {
    Launcher(const QordevRunner& dev, const QString& skinControls) {
        forgetRecordedGameDirectories();
        DatContents contents;
        contents.record = recordWith({{ExeField::GameId, QStringLiteral("77")},
                                      {ExeField::AppKey, QStringLiteral("demo-app-key")},
                                      {ExeField::ServerListURL, dev.url("/edition/portal")},
                                      {ExeField::ServerListURL2, dev.url("/edition")}},
                                     {{ExeField::appid, 1001}});
        contents.skin = compileSkin(skinWith(skinControls));
        contents.extension = QJsonObject{{"ip_page", dev.url("/ip")}, {"account_base", dev.url()}};
        state.datPath = dir.filePath("qorlauncher.dat");
        state.exePath = dir.filePath("qorlauncher");
        writeFile(state.datPath, buildOrFail(contents));
        Result<LauncherConfig> config = readLauncherConfig(state.datPath);
        EXPECT_TRUE(config.ok()) << config.error().toStdString();
        state.config = std::move(config).valueOr(LauncherConfig());
        app = std::make_unique<TuClientApp>(state, dialogs);
        app->setUpgradeWindows(&upgradeWindows);
        app->start().seams().CreateShortCut = [] { return Status(); }; // not on this desktop
        splash = std::make_unique<TSplashForm_Login_Qorvan>(state.windowTitle);
        form = new TMainForm(state, dialogs, splash.get());
        splash->setMainForm(form);
        form->setDisplayBitsPerPixel(32);
    }
    void open() { form->FormCreate(app.get()); }

    template <typename Control>
    Control* control(const char* name) const {
        return form->findChild<Control*>(QString::fromLatin1(name));
    }
    QString status() const { return control<TuInfLable>("Status")->text(); }

    QTemporaryDir dir;
    LauncherState state;
    FakeDialogs dialogs;
    UpgradeWindows upgradeWindows;
    std::unique_ptr<TuClientApp> app;
    std::unique_ptr<TSplashForm_Login_Qorvan> splash;
    TMainForm* form = nullptr;
};

} // namespace qor::test
