/*
 * Builds the settings dialog at fixed pixel positions and links it to the settings through
 * settingsDialogView, which gives the boxes' state, and keepSettingsDialogChoice, which stores a
 * choice. The constructor fills the screen sizes through FormCreate and lists the download limits.
 * LoadConfig refreshes the boxes before each showing. OK runs through done, which calls
 * FormCloseQuery and keeps the dialog open when the choice is refused. The home-path label acts as
 * a link whose colour follows the mouse through an event filter.
 */
#include "forms/settings_form.h"

#include "common/dialogs.h"
#include "common/texts.h"
#include "platform.h"
#include "settings/game_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace qor {

namespace {

void setLinkColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

const QColor TFrmSetting::kLinkColor(Qt::black);
const QColor TFrmSetting::kLinkHotColor(Qt::blue);

// The fallback is used only when the platform lists no modes. QScreen::size is in logical pixels,
// so it is scaled by the pixel ratio: 1280×720 at 1.5 gives 1920×1080. With no primary screen, the
// list stays empty.
QList<QSize> systemDisplayModes() {
    QList<QSize> modes;
    for (const platform::DisplayMode& mode : platform::displayModes())
        modes.append(QSize(mode.width, mode.height));
    if (modes.isEmpty()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            modes.append((QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
    }
    return modes;
}

TFrmSetting::TFrmSetting(GameSettings& settings, IDialogs& dialogs, QWidget* mainWindow,
                         DisplayModes displayModes)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      settings_(settings), dialogs_(dialogs), mainWindow_(mainWindow),
      displayModes_(std::move(displayModes)),
      chkMainI_(new QCheckBox(QStringLiteral("经典界面"), this)),
      chkWindow_(new QCheckBox(QStringLiteral("窗口模式"), this)),
      LabelDisplaySize_(new QLabel(QStringLiteral("分辨率"), this)),
      cbbScreenSize_(new QComboBox(this)),
      chkVBlank_(new QCheckBox(QStringLiteral("垂直同步"), this)),
      chk3D_(new QCheckBox(QStringLiteral("3D加速"), this)),
      BitBtn1_(new QPushButton(QStringLiteral("确定"), this)),
      BitBtn2_(new QPushButton(QStringLiteral("取消"), this)),
      LabHomePath_(new QLabel(QStringLiteral("重新设置za目录"), this)),
      LabelDownloadLimit_(new QLabel(texts::kDownloadLimitLabel.toString(), this)),
      cbbDownloadLimit_(new QComboBox(this)) {
    setObjectName(QStringLiteral("FrmSetting"));
    setWindowTitle(texts::kSettingsCaption.toString());
    setModal(true);
    setFixedSize(kClientSize);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);

    // Each entry gives a child its object name and its geometry in client pixels, all within
    // kClientSize.
    const struct {
        QWidget* widget;
        const char* name;
        QRect bounds;
    } layout[] = {
        {chkMainI_, "chkMainI", {18, 14, 100, 20}},
        {chkWindow_, "chkWindow", {138, 14, 100, 20}},
        {LabelDisplaySize_, "LabelDisplaySize", {18, 46, 46, 22}},
        {cbbScreenSize_, "cbbScreenSize", {68, 46, 172, 22}},
        {chkVBlank_, "chkVBlank", {18, 80, 100, 20}},
        {chk3D_, "chk3D", {138, 80, 100, 20}},
        {BitBtn1_, "BitBtn1", {98, 129, 68, 26}},
        {BitBtn2_, "BitBtn2", {172, 129, 68, 26}},
        {LabHomePath_, "LabHomePath", {18, 129, 76, 26}},
        {LabelDownloadLimit_, "LabelDownloadLimit", {18, 167, 58, 22}},
        {cbbDownloadLimit_, "cbbDownloadLimit", {80, 167, 160, 22}},
    };
    for (const auto& item : layout) {
        item.widget->setObjectName(QString::fromLatin1(item.name));
        item.widget->setGeometry(item.bounds);
    }
    // The classic-interface box is fixed on and cannot be changed. The other boxes start checked
    // until LoadConfig sets them.
    chkMainI_->setChecked(true);
    chkMainI_->setEnabled(false);
    chkWindow_->setChecked(true);
    chkVBlank_->setChecked(true);
    chk3D_->setChecked(true);
    cbbScreenSize_->setEditable(false);
    cbbDownloadLimit_->setEditable(false);
    // As the default button, OK takes Enter, which goes to accept and then done.
    BitBtn1_->setDefault(true);
    connect(BitBtn1_, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2_, &QPushButton::clicked, this, &QDialog::reject);

    QFont underlined = LabHomePath_->font();
    underlined.setUnderline(true);
    LabHomePath_->setFont(underlined);
    LabHomePath_->setFocusPolicy(Qt::NoFocus);
    LabHomePath_->setCursor(Qt::PointingHandCursor);
    LabHomePath_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabHomePath_->setAttribute(Qt::WA_Hover);
    // The filter routes the label's Enter, Leave and button-release events to the link handlers.
    LabHomePath_->installEventFilter(this);
    setLinkColor(*LabHomePath_, kLinkColor);

    // LabHomePath is left out of the chain because it takes no focus. The download limit comes
    // last, after Cancel.
    setTabOrder(chkMainI_, chkWindow_);
    setTabOrder(chkWindow_, cbbScreenSize_);
    setTabOrder(cbbScreenSize_, chkVBlank_);
    setTabOrder(chkVBlank_, chk3D_);
    setTabOrder(chk3D_, BitBtn1_);
    setTabOrder(BitBtn1_, BitBtn2_);
    setTabOrder(BitBtn2_, cbbDownloadLimit_);

    FormCreate();
    // Shown before the first LoadConfig too, so that an OK never drops the limit.
    showDownloadLimits(settingsDialogView(settings_, {}));
}

TFrmSetting::~TFrmSetting() = default;

void TFrmSetting::FormCreate() {
    cbbScreenSize_->clear();
    cbbScreenSize_->addItems(
        screenSizeItems(ListDisplayModes(displayModes_ ? displayModes_() : QList<QSize>())));
}

void TFrmSetting::LoadConfig() {
    // The box's own texts are handed over, so the view's screenSizeIndex points into this very
    // list.
    QStringList items;
    for (int i = 0; i < cbbScreenSize_->count(); ++i)
        items.append(cbbScreenSize_->itemText(i));
    const SettingsDialogView view = settingsDialogView(settings_, items);
    chkWindow_->setChecked(view.chkWindow);
    chkVBlank_->setChecked(view.chkVBlank);
    chk3D_->setChecked(view.chk3D);
    cbbScreenSize_->setCurrentIndex(view.screenSizeIndex);
    showDownloadLimits(view);
}

void TFrmSetting::showDownloadLimits(const SettingsDialogView& view) {
    // The box is emptied first, so repeated calls don't duplicate entries. The index is set only
    // after the box is filled.
    cbbDownloadLimit_->clear();
    for (const qint64 limit : view.downloadLimits)
        cbbDownloadLimit_->addItem(downloadLimitText(limit), limit);
    cbbDownloadLimit_->setCurrentIndex(view.downloadLimitIndex);
}

bool TFrmSetting::FormCloseQuery() {
    // The limit is read from the item's data, not its text. An empty box gives invalid data, which
    // toLongLong turns into 0.
    const SettingsDialogChoice choice{.chkMainI = chkMainI_->isChecked(),
                                      .chkWindow = chkWindow_->isChecked(),
                                      .chkVBlank = chkVBlank_->isChecked(),
                                      .chk3D = chk3D_->isChecked(),
                                      .screenSize = cbbScreenSize_->currentText(),
                                      .downloadLimit =
                                          cbbDownloadLimit_->currentData().toLongLong()};
    if (keepSettingsDialogChoice(settings_, choice))
        return true;
    // The error text ends with the screen size that was refused. Returning false keeps the dialog
    // open through done.
    dialogs_.messageBox(texts::kScreenSizeInvalid.toString() + choice.screenSize, windowTitle(),
                        IDialogs::Icon::Error, IDialogs::Buttons::Ok);
    return false;
}

void TFrmSetting::LabHomePathMouseEnter() {
    setLinkColor(*LabHomePath_, kLinkHotColor);
}

void TFrmSetting::LabHomePathMouseLeave() {
    setLinkColor(*LabHomePath_, kLinkColor);
}

QRect TFrmSetting::mainWindowGeometry() const {
    // Once the main window is destroyed, the QPointer is null and an empty rectangle is returned.
    return mainWindow_ ? mainWindow_->geometry() : QRect();
}

QSize TFrmSetting::dialogSize() const {
    // The frame geometry includes the title bar and border, so it is larger than kClientSize.
    return frameGeometry().size();
}

void TFrmSetting::moveTo(const QPoint& topLeft) {
    move(topLeft);
}

bool TFrmSetting::showModal() {
    // Cancel, Esc and the close button all make this false.
    return exec() == QDialog::Accepted;
}

void TFrmSetting::done(int result) {
    // Only OK keeps the boxes; a choice that cannot be kept leaves the dialog open.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

bool TFrmSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabHomePath_) {
        if (event->type() == QEvent::Enter)
            LabHomePathMouseEnter();
        else if (event->type() == QEvent::Leave)
            LabHomePathMouseLeave();
        else if (event->type() == QEvent::MouseButtonRelease)
            LabHomePathClick();
    }
    // Events are passed on to the base class, so the label still receives them.
    return QDialog::eventFilter(watched, event);
}

} // namespace qor
