// TuClientApp: the application object that owns the launcher's state for the life of the
// process and carries the handlers the window's controls call.
#pragma once

#include "app/message_type.h"

#include <QObject>
#include <QPointer>

class QTimer;
#include "forms/main_form.h"

namespace qor {
class LauncherState;
class TUpdateItem;
} // namespace qor

class TuClientApp : public QObject {
    Q_OBJECT
public:
    // Create: reads the configuration record into the process copy and sets up the timers.
    explicit TuClientApp(qor::LauncherState& state, QObject* parent = nullptr);
    // Destroy.
    ~TuClientApp() override;

    // Called by the main window once it is built: starts the start-up tick.
    void Open();
    // The Title field of the configuration record, read afresh.
    static QString GetTitle(qor::LauncherState& state);

    // The status line; nothing happens while there is no main window.
    void Print(qor::TMessageType messageType, const QString& message);
    void PrintEx(const qor::TUpdateItem* item, const QString& message);

    void SetMainForm(TMainForm* form) { FMainForm = form; }
    TMainForm* MainForm() const { return FMainForm; }
    qor::LauncherState& state() const { return state_; }

    bool AtCheckVer() const { return FAtCheckVer; }
    QTimer* Timer() const { return FTimer; }
    QTimer* MiniTimer() const { return FMiniTimer; }
    QTimer* ConnectNodeTimer() const { return FconnectNodeTimer; }

private:
    void TimerTimer();

    qor::LauncherState& state_;
    bool FAtCheckVer = true;
    bool FTryConnecting = false;
    quint8 FCode = 0;
    QPointer<TMainForm> FMainForm;
    QTimer* FTimer;
    QTimer* FMiniTimer;
    QTimer* FconnectNodeTimer;
};
