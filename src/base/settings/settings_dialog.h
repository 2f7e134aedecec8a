// The rules of the game settings dialog (TFrmSetting): its screen sizes, what it shows, what its
// OK keeps, and how the settings button shows it. The dialog itself (gui) only shows and
// forwards.
#pragma once

#include "common/result.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>

namespace qor {

struct GameSettings;

// The dialog as the settings button sees it.
class ISettingsDialog {
public:
    // The main window's frame and the dialog's size, to place the dialog over the window.
    virtual QRect mainWindowGeometry() const = 0;
    virtual QSize dialogSize() const = 0;
    virtual void moveTo(const QPoint& topLeft) = 0;
    // TFrmSetting.LoadConfig: the boxes from the settings (settingsDialogView).
    virtual void LoadConfig() = 0;
    // Shows the dialog modally; true when it closed with OK (its FormCloseQuery kept the values).
    virtual bool showModal() = 0;

protected:
    ~ISettingsDialog() = default;
};

// The display modes as the dialog lists them: each size once, only those wider than 640
// pixels, by width and then height, as "WIDTHxHEIGHT".
QStringList ListDisplayModes(const QList<QSize>& modes);
// The items of the screen-size box (FormCreate): the display modes, or "800x600" and
// "1024x768" when there are none.
QStringList screenSizeItems(const QStringList& displayModes);

// The download limits the dialog offers, in bytes per second (0: no limit; MB = 1,000,000
// bytes), and the text of a limit: "不限速", "N MB/s" for whole megabytes, else "N B/s".
QList<qint64> downloadLimitChoices();
QString downloadLimitText(qint64 bytesPerSecond);

// What LoadConfig shows: the three boxes it sets (the classic-look box is left alone), the
// screen size to select (an index into the items; -1 when the list is empty), and the download
// limits to list with the one to select. A limit that is none of the choices is listed too, in
// its order, so that OK keeps it.
struct SettingsDialogView {
    bool chkWindow = true;
    bool chkVBlank = true;
    bool chk3D = true;
    int screenSizeIndex = -1;
    QList<qint64> downloadLimits;
    int downloadLimitIndex = 0;
};
SettingsDialogView settingsDialogView(const GameSettings& settings, const QStringList& items);

// The dialog's boxes when the player pressed OK.
struct SettingsDialogChoice {
    bool chkMainI = true;
    bool chkWindow = true;
    bool chkVBlank = true;
    bool chk3D = true;
    QString screenSize;       // "WIDTHxHEIGHT"
    qint64 downloadLimit = 0; // bytes per second; 0: no limit
};
// FormCloseQuery after OK: keeps the choice in the settings. A screen size without a whole
// number on either side of its first "x" fails, changes nothing, and the dialog stays open.
Status keepSettingsDialogChoice(GameSettings& settings, const SettingsDialogChoice& choice);

// Where a dialog of `size` stands centred over `owner` (halves truncated toward zero).
QPoint centredOver(const QRect& owner, const QSize& size);

// The settings button: places the dialog over the main window, lets it show the settings and
// saves them when it closes with OK.
void ShowSettings(ISettingsDialog& dialog, const std::function<void()>& SaveSettings);

} // namespace qor
