// The splash window: the application's main form (title, task-bar button). On a 32-bit display
// it is a frameless, translucent window that paints the skin's large pictures (the images the
// skin load hid and tagged 9999) with their alpha, exactly under the main window; below 32 bits
// it stays an ordinary window that paints nothing. Dragging it drags the main window along; it
// never takes the focus; once a second it polls the running game clients.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

namespace qor {

class TMainForm;

class TSplashForm_Login_Qorvan : public QWidget {
    Q_OBJECT
public:
    // FormCreate: the caption is the launcher title.
    explicit TSplashForm_Login_Qorvan(const QString& title);

    void setMainForm(TMainForm* mainForm) { mainForm_ = mainForm; }
    // Brought to the front with the main window when the launcher is activated.
    void setSettingsDialog(QWidget* dialog) { settingsDialog_ = dialog; }
    // Asked once a second; true shows the window (a game client ended).
    void setClientPoll(std::function<bool()> poll) { clientPoll_ = std::move(poll); }

    // Moves the main window onto the splash window once its skin is in place.
    void AlginMainForm();
    // Paints the main window's tagged images into the window (32 bits only).
    void UpdateForm();
    // What UpdateForm painted: the window's picture, transparent where no image covers it.
    const QImage& composedImage() const { return composed_; }
    // The window became the translucent picture window.
    bool isLayered() const { return layered_; }
    // A second start asked for the running launcher.
    void bringToFront();
    QTimer* Timer() const { return Timer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TimerTimer();
    void becomeLayered();
    void applicationActivated();

    QPointer<TMainForm> mainForm_;
    QPointer<QWidget> settingsDialog_;
    std::function<bool()> clientPoll_;
    QTimer* Timer_;
    QImage composed_;
    bool layered_ = false;
};

} // namespace qor
