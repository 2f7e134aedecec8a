// The splash window: the application's main form (task-bar button, title); the main window
// lies on top of it and follows it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace qor {

class TMainForm;

class TSplashForm_Login_Qorvan : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm_Login_Qorvan(const QString& title);

    void setMainForm(TMainForm* mainForm) { mainForm_ = mainForm; }
    // Moves the main window onto the splash window once its skin is in place.
    void AlginMainForm();
    // A second start asked for the running launcher.
    void bringToFront();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QPointer<TMainForm> mainForm_;
};

} // namespace qor
