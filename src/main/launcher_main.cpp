// The process entry of the launcher.
#include "app/instance_channel.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "app/texts.h"
#include "client_app.h"
#include "datfile/dat_layout.h"
#include "forms/main_form.h"
#include "forms/splash_form.h"
#include "platform.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

using namespace qor;

namespace {

constexpr int kActivationTimeoutMs = 3000;

QString withTrailingSeparator(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

void fixColorDepth(const LauncherState& state) {
    const platform::ColorDepthFix fix = platform::fixColorDepth();
    if (fix.outcome != platform::ColorDepthFix::Outcome::Failed)
        return;
    qCWarning(lcStart) << "switching the display to 32 bits per pixel failed:" << fix.code;
    QMessageBox box(QMessageBox::NoIcon, state.windowTitle,
                    texts::kColorDepthFailed.toString() + QString::number(fix.code));
    box.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorlauncher"));
    installLogFile(defaultLogFilePath());

    LauncherState state;
    state.exePath = QString::fromStdString(platform::executablePath());
    if (state.exePath.isEmpty())
        state.exePath = QCoreApplication::applicationFilePath();
    state.datPath = dat::companionPath(state.exePath);

    qCInfo(lcStart).noquote() << "started at" << QDateTime::currentDateTime().toString(Qt::ISODate);
    state.windowTitle = TuClientApp::GetTitle(state);
    state.mutexName = QStringLiteral("_QOR_LOGIN_%1").arg(state.windowTitle);

    // One launcher per title: a second start brings the running one to the front and ends.
    const platform::NamedMutex mutex(state.mutexName.toStdString());
    const QString channelName =
        QString::fromStdString(platform::instanceChannelName(state.mutexName.toStdString()));
    if (mutex.alreadyExists()) {
        const bool asked = InstanceChannel::requestActivation(channelName, kActivationTimeoutMs);
        qCInfo(lcStart) << "another launcher with this title runs;"
                        << (asked ? "it was asked to come to the front" : "it did not answer");
        return 0;
    }
    if (!mutex.held())
        qCWarning(lcStart).noquote()
            << "cannot take the single-instance mutex:" << QString::fromStdString(mutex.error());

    fixColorDepth(state);
    TuClientApp clientApp(state);

    InstanceChannel channel;
    channel.listen(channelName);

    const QString launcherDir = withTrailingSeparator(QFileInfo(state.exePath).absolutePath());
    if (withTrailingSeparator(QDir::currentPath()) != launcherDir) {
        QDir::setCurrent(launcherDir);
        qCInfo(lcStart).noquote() << "working directory:" << QDir::currentPath();
    }
    // Before any window exists, so that the client the launcher starts later is allowed too.
    platform::addFirewallException("QorLogin",
                                   QDir::toNativeSeparators(state.exePath).toStdString());

    if (state.terminationRequested())
        return 1;

    TSplashForm_Login_Qorvan splash(TuClientApp::GetTitle(state));
    auto* mainForm = new TMainForm(state, &splash);
    splash.setMainForm(mainForm);
    mainForm->FormCreate();
    clientApp.SetMainForm(mainForm);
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
