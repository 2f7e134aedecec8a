// TuClientApp: the application object that owns the launcher's state for the life of the
// process and carries the handlers the window's controls call. Each handler delegates to the
// rules in base.
#pragma once

#include "common/message_type.h"

#include <QObject>
#include <QPointer>

class QTimer;

namespace qor {

class LauncherState;
class TMainForm;
class TUpdateItem;

class TuClientApp : public QObject {
    Q_OBJECT
public:
    // Create: copies the configuration record read at start-up into the process copy and sets
    // up the start-up tick.
    explicit TuClientApp(LauncherState& state, QObject* parent = nullptr);
    // Destroy.
    ~TuClientApp() override;

    // Called by the main window once it is built: starts the start-up tick.
    void Open();
    // The Title field of the configuration record read at start-up.
    static QString GetTitle(const LauncherState& state);

    // The status line; nothing happens while there is no main window.
    void Print(TMessageType messageType, const QString& message);
    void PrintEx(const TUpdateItem* item, const QString& message);

    void setMainForm(TMainForm* form);
    TMainForm* mainForm() const;
    LauncherState& state() const { return state_; }
    QTimer* timer() const { return FTimer; }

private:
    void TimerTimer();

    LauncherState& state_;
    QPointer<TMainForm> FMainForm;
    QTimer* FTimer;
};

} // namespace qor
