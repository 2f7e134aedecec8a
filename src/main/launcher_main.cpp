// The process entry of the launcher: the Qt application, the start-up sequence of base around
// the application object, the windows and the message loop.
#include "app/instance_channel.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "app/startup.h"
#include "client_app.h"
#include "datfile/dat_layout.h"
#include "dialogs/widget_dialogs.h"
#include "forms/main_form.h"
#include "forms/splash_form.h"
#include "platform.h"
#include "startup_system.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

using namespace qor;

namespace {

const char* const kUsage =
    "usage: qorlauncher\n"
    "Starts the launcher. It takes no options: its configuration comes from its companion .dat\n"
    "file (the executable's path with \"exe\" replaced by \"dat\" in the file name, or with\n"
    "\".dat\" added where the name holds no \"exe\").\n";

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Before the application object, which needs a display.
    if (asksForHelp(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorlauncher"));
    installLogFile(defaultLogFilePath());

    LauncherState state;
    state.exePath = QString::fromStdString(platform::executablePath());
    if (state.exePath.isEmpty())
        state.exePath = QCoreApplication::applicationFilePath();
    state.datPath = dat::companionPath(state.exePath);

    StartupSystem system;
    WidgetDialogs dialogs;
    LauncherStartup startup(state, system, dialogs);
    if (const std::optional<int> exitStatus = startup.begin())
        return *exitStatus;

    TuClientApp clientApp(state);
    InstanceChannel channel;
    channel.listen(StartupSystem::channelName(state.mutexName));
    startup.settle();

    TSplashForm_Login_Qorvan splash(TuClientApp::GetTitle(state));
    auto* mainForm = new TMainForm(state, &splash);
    splash.setMainForm(mainForm);
    mainForm->FormCreate();
    clientApp.setMainForm(mainForm);
    clientApp.Open();

    QObject::connect(&channel, &InstanceChannel::activationRequested, &splash, [&splash] {
        qCInfo(lcStart) << "a second start asked for this launcher: coming to the front";
        splash.bringToFront();
    });
    state.onTermination = [] { QCoreApplication::exit(1); };

    splash.show();
    qCInfo(lcWindow) << "windows shown";
    return application.exec();
}
