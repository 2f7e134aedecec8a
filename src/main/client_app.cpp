/*
 * The constructor loads executable information into the shared state and clears both server ids.
 * Open starts a 10 ms timer whose handler stops it at once, so the start-up tick fires once.
 * Status lines reach the window only after setMainForm.
 */
#include "client_app.h"

#include "app/exe_info.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "forms/main_form.h"

#include <QTimer>

namespace qor {

TuClientApp::TuClientApp(LauncherState& state, QObject* parent)
    : QObject(parent), state_(state), FTimer(new QTimer(this)) {
    LoadExeInfo(state_, state_.exeInfo);
    state_.selectedServerId = 0;
    state_.mainServerId = 0;
    FTimer->setInterval(10);
    connect(FTimer, &QTimer::timeout, this, &TuClientApp::TimerTimer);
}

TuClientApp::~TuClientApp() = default;

void TuClientApp::Open() {
    FTimer->start();
}

QString TuClientApp::GetTitle(const LauncherState& state) {
    return state.config.record.Title();
}

void TuClientApp::Print(TMessageType messageType, const QString& message) {
    // FMainForm is a QPointer, so it also reads null once the main window has been destroyed.
    if (!FMainForm)
        return;
    FMainForm->showStatus(statusColor(messageType), message);
}

// The update item is ignored, and the message goes out as a normal status line.
void TuClientApp::PrintEx(const TUpdateItem*, const QString& message) {
    Print(mtNormal, message);
}

void TuClientApp::setMainForm(TMainForm* form) {
    FMainForm = form;
}

TMainForm* TuClientApp::mainForm() const {
    return FMainForm;
}

void TuClientApp::TimerTimer() {
    // The start-up tick runs once.
    FTimer->stop();
    qCInfo(lcStart) << "start-up tick";
}

} // namespace qor
