// The process entry of the launcher: the Qt application, the start-up sequence of base around
// the application object, the windows in their order and the message loop. `--preview` builds
// the same windows offscreen and saves their picture instead.
#include "app/client_app.h"
#include "app/client_start.h"
#include "app/instance_channel.h"
#include "app/launcher_config.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "app/startup.h"
#include "auto_start.h"
#include "datfile/dat_layout.h"
#include "dialogs/account_dialog_windows.h"
#include "dialogs/widget_dialogs.h"
#include "forms/main_form.h"
#include "forms/settings_form.h"
#include "forms/splash_form.h"
#include "forms/upgrade_download_form.h"
#include "forms/window_preview.h"
#include "launcher_options.h"
#include "platform.h"
#include "settings/settings_file.h"
#include "startup_system.h"
#include "stream_dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace qor;

namespace {

// The launcher's own path and the .dat it runs on.
void locate(LauncherState& state, const LauncherOptions& options) {
    state.exePath = QString::fromStdString(platform::executablePath());
    if (state.exePath.isEmpty())
        state.exePath = QCoreApplication::applicationFilePath();
    // Absolute: start-up makes the launcher's folder the working directory.
    state.datPath = options.datPath.isEmpty() ? dat::companionPath(state.exePath)
                                              : QFileInfo(options.datPath).absoluteFilePath();
}

// A PNG "quality" of 80 or more deflates at level 1.
constexpr int kFastPngQuality = 80;

// The windows as right after start-up, without network, lock, timers or message boxes.
int runPreview(const LauncherOptions& options) {
    LauncherState state;
    locate(state, options);
    Result<LauncherConfig> config = readLauncherConfig(state.datPath);
    if (!config) {
        std::fprintf(stderr, "qorlauncher: %s\n", config.error().toUtf8().constData());
        return 1;
    }
    state.config = std::move(*config);
    state.windowTitle = state.config.record.Title();

    StreamDialogs dialogs;
    TuClientApp clientApp(state, dialogs);
    TSplashForm_Login_Qorvan splash(TuClientApp::GetTitle(state));
    splash.Timer()->stop();
    auto* mainForm = new TMainForm(state, dialogs, &splash);
    splash.setMainForm(mainForm);
    mainForm->FormCreate(&clientApp);
    clientApp.timer()->stop();

    const QImage picture = composeLauncherWindow(splash, *mainForm);
    // The fastest deflate: the best one took two thirds of the preview's time for a file a
    // third smaller; the picture is the same.
    if (!picture.save(options.previewPath, "PNG", kFastPngQuality)) {
        std::fprintf(stderr, "qorlauncher: cannot write %s\n",
                     options.previewPath.toUtf8().constData());
        return 1;
    }
    return 0;
}

// Ends the message loop once control is back in it: exit() would also end every nested loop,
// and the operation whose work ends the launcher still finishes (a replacement still signs in).
void endInTheMainLoop(int exitCode) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, exitCode] {
        if (QThread::currentThread()->loopLevel() > 1)
            return;
        poll->stop();
        QCoreApplication::exit(exitCode);
    });
    poll->start();
}

} // namespace

namespace {

int launch(int argc, char** argv) {
    // Before the application object, which needs a display.
    const Result<LauncherOptions> parsed =
        parseLauncherOptions(platform::utf8Arguments(argc, argv));
    if (!parsed) {
        std::fprintf(stderr, "qorlauncher: %s\n%s", parsed.error().toUtf8().constData(),
                     kLauncherUsage);
        return 64;
    }
    const LauncherOptions& options = *parsed;
    if (options.help) {
        std::fputs(kLauncherUsage, stdout);
        return 0;
    }
    if (!options.previewPath.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        return runPreview(options);
    }

    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorlauncher"));
    installLogFile(defaultLogFilePath());

    LauncherState state;
    locate(state, options);
    StartupSystem system;
    // Where nobody could see or close a box (offscreen), boxes become lines on stderr.
    WidgetDialogs widgetDialogs;
    StreamDialogs streamDialogs;
    IDialogs& dialogs = system.canShowMessages() ? static_cast<IDialogs&>(widgetDialogs)
                                                 : static_cast<IDialogs&>(streamDialogs);
    LauncherStartup startup(state, system, dialogs);
    if (const std::optional<int> exitStatus = startup.begin())
        return *exitStatus;

    state.settings.fileName = GetSettingsFileName(TuClientApp::GetTitle(state));
    UpgradeWindows upgradeWindows;
    TuClientApp clientApp(state, dialogs);
    clientApp.setUpgradeWindows(&upgradeWindows);
    clientApp.start().screenSize = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize(0, 0);
    };
    InstanceChannel channel;
    channel.listen(StartupSystem::channelName(state.mutexName));
    startup.settle();

    TSplashForm_Login_Qorvan splash(TuClientApp::GetTitle(state));
    auto* mainForm = new TMainForm(state, dialogs, &splash);
    splash.setMainForm(mainForm);
    splash.setClientPoll([&clientApp] { return clientApp.PollRunningClients(); });
    mainForm->FormCreate(&clientApp);
    // Made once and reused; the main window owns it.
    clientApp.setSettingsDialog(new TFrmSetting(state.settings, dialogs, mainForm));
    // The phone registration and real-name dialogs are made once, over the main window.
    AccountDialogWindows accountDialogs(clientApp, mainForm);
    clientApp.setAccountDialogs(&accountDialogs);

    QObject::connect(&clientApp, &TuClientApp::terminateRequested, &application,
                     &QCoreApplication::quit);
    QObject::connect(&channel, &InstanceChannel::activationRequested, &splash, [&splash] {
        qCInfo(lcStart) << "a second start asked for this launcher: coming to the front";
        splash.bringToFront();
    });
    state.onTermination = [&state] {
        if (state.ending() == LauncherState::Ending::Done)
            endInTheMainLoop(0);
        else
            QCoreApplication::exit(1); // every loop ends: nothing more may run
    };

    splash.show();
    qCInfo(lcWindow) << "windows shown";
    if (options.autostart)
        pressStartWhenReady(state, *mainForm);
    return application.exec();
}

} // namespace

int main(int argc, char** argv) {
    platform::useBinaryStandardOutput();
    // Everything of the run, windows and settings included, is done and saved by now.
    platform::endProgram(launch(argc, argv));
}
