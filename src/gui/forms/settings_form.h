// The game settings dialog, "游戏设置": window mode, screen size, vertical sync, 3-D and the
// download limit. It only shows and forwards; its rules are in settings/settings_dialog.h.
#pragma once

#include "settings/settings_dialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSize>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qor {

class IDialogs;
struct GameSettings;

// The primary display's modes: the platform's list (Windows), or else the screen's own mode.
QList<QSize> systemDisplayModes();

class TFrmSetting final : public QDialog, public ISettingsDialog {
    Q_OBJECT
public:
    using DisplayModes = std::function<QList<QSize>()>;
    // The client area of the dialog: the download limit's row below the buttons.
    static constexpr QSize kClientSize{258, 203};

    // Made once at start-up, over the main window; FormCreate runs here. `dialogs` reports a
    // choice that cannot be kept.
    TFrmSetting(GameSettings& settings, IDialogs& dialogs, QWidget* mainWindow,
                DisplayModes displayModes = systemDisplayModes);
    ~TFrmSetting() override;

    // Fills the screen-size box from the display modes.
    void FormCreate();
    // Before every showing: the boxes from the settings.
    void LoadConfig() override;
    // On OK: keeps the boxes in the settings; false (the dialog stays open) when the screen size
    // is no size.
    bool FormCloseQuery();
    // The link has no action; the mouse over it turns it blue.
    void LabHomePathClick() {}
    void LabHomePathMouseEnter();
    void LabHomePathMouseLeave();

    QRect mainWindowGeometry() const override;
    QSize dialogSize() const override;
    void moveTo(const QPoint& topLeft) override;
    bool showModal() override;

    QCheckBox* chkMainI() const { return chkMainI_; }
    QCheckBox* chkWindow() const { return chkWindow_; }
    QComboBox* cbbScreenSize() const { return cbbScreenSize_; }
    QCheckBox* chkVBlank() const { return chkVBlank_; }
    QCheckBox* chk3D() const { return chk3D_; }
    QPushButton* BitBtn1() const { return BitBtn1_; }
    QPushButton* BitBtn2() const { return BitBtn2_; }
    QLabel* LabHomePath() const { return LabHomePath_; }
    QComboBox* cbbDownloadLimit() const { return cbbDownloadLimit_; }

    // The link's colours: black, and blue under the mouse.
    static const QColor kLinkColor;
    static const QColor kLinkHotColor;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lists the download limits with each one's bytes per second as the item's data.
    void showDownloadLimits(const SettingsDialogView& view);

    GameSettings& settings_;
    IDialogs& dialogs_;
    QPointer<QWidget> mainWindow_;
    DisplayModes displayModes_;

    QCheckBox* chkMainI_;
    QCheckBox* chkWindow_;
    QLabel* LabelDisplaySize_;
    QComboBox* cbbScreenSize_;
    QCheckBox* chkVBlank_;
    QCheckBox* chk3D_;
    QPushButton* BitBtn1_;
    QPushButton* BitBtn2_;
    QLabel* LabHomePath_;
    QLabel* LabelDownloadLimit_;
    QComboBox* cbbDownloadLimit_;
};

} // namespace qor
