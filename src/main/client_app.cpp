#include "client_app.h"

#include "app/exe_info.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "datfile/extension_block.h"
#include "forms/main_form.h"

#include <QFile>
#include <QTimer>

using namespace qor;

namespace {

QTimer* makeTimer(QObject* owner, int intervalMs) {
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

TuClientApp::TuClientApp(LauncherState& state, QObject* parent)
    : QObject(parent), state_(state), FTimer(makeTimer(this, 10)),
      FMiniTimer(makeTimer(this, 1000)), FconnectNodeTimer(makeTimer(this, 100)) {
    LoadExeInfo(state_, state_.exeInfo);
    state_.selectedServerId = 0;
    state_.mainServerId = 0;
    if (!state_.terminationRequested()) {
        QFile dat(state_.datPath);
        if (dat.open(QIODevice::ReadOnly))
            if (const auto stored = extension::read(dat, state_.exeInfo))
                state_.extension = LauncherExtension::fromJson(*stored);
    }

    connect(FTimer, &QTimer::timeout, this, &TuClientApp::TimerTimer);
}

TuClientApp::~TuClientApp() = default;

void TuClientApp::Open() {
    FTimer->start();
}

QString TuClientApp::GetTitle(LauncherState& state) {
    ExecutableStructure record;
    ReadExeInfo(state, record);
    return record.Title();
}

void TuClientApp::Print(TMessageType messageType, const QString& message) {
    if (!FMainForm)
        return;
    FMainForm->showStatus(statusColor(messageType), message);
}

void TuClientApp::PrintEx(const TUpdateItem*, const QString& message) {
    Print(mtNormal, message);
}

void TuClientApp::TimerTimer() {
    // The start-up tick runs once.
    FTimer->stop();
    qCInfo(lcStart) << "start-up tick";
}
