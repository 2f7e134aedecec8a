/*
 * Implements the launcher's main window. The constructor makes it a frameless, keyed window of the
 * design size. FormCreate sets the home path, loads the skin and then hands the window to the
 * application object, if there is one. LoadFromSkinData builds the skin's controls into
 * components_, binds them, lines the splash window up with this one and shows. After that, moves
 * and resizes drag the splash window along. Show, hide, move and resize events of the direct
 * children schedule one deferred mask update, so that only visible controls are drawn and take the
 * mouse.
 */
#include "forms/main_form.h"

#include "app/client_app.h"
#include "app/launcher_state.h"
#include "app/log.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "controls/form_window.h"
#include "controls/tu_image.h"
#include "controls/tu_lable.h"
#include "form/skin_reader.h"
#include "forms/design_look.h"
#include "forms/server_controls.h"
#include "forms/splash_form.h"
#include "platform.h"
#include "skin/skin_builder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace qor {

TMainForm::TMainForm(LauncherState& state, IDialogs& dialogs, TSplashForm_Login_Qorvan* splash)
    : TuForm(splash, Qt::Window | Qt::FramelessWindowHint), state_(state), dialogs_(dialogs),
      splash_(splash),
      serverControls_(std::make_unique<WindowServerControls>([this] { return components(); })) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(state.windowTitle);
    setDialogs(&dialogs);
    // Until the skin says otherwise: keyed on the button-face colour, which is also its colour,
    // so that nothing of an empty window shows.
    setTransparentColor(true, Color());
    applyDesignLook(*this, QSize(977, 656));
}

TMainForm::~TMainForm() {
    // Detaches itself only if the application still points at this window.
    if (application_ && application_->mainForm() == this)
        application_->setMainForm(nullptr);
}

QList<QWidget*> TMainForm::components() const {
    QList<QWidget*> alive;
    for (QWidget* component : components_)
        if (component)
            alive.append(component);
    return alive;
}

void TMainForm::FormCreate(TuClientApp* application) {
    // For example, an exePath of /opt/q/launcher gives /opt/q/ on a system whose native separator
    // is a slash.
    state_.uHomePath =
        QDir::toNativeSeparators(QFileInfo(state_.exePath).absolutePath() + QLatin1Char('/'));
    // The skin is loaded even without an application object; only the hand-over below needs one.
    LoadFromSkinData(application);
    if (!application)
        return;
    application_ = application;
    setApplication(application);
    application->setMainForm(this, serverControls_.get());
    application->Open();
}

double TMainForm::GetScaleFactor() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // For example, 144 logical dpi gives 1.5. A missing screen counts as 96 dpi, and a
    // non-positive dpi gives 1.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void TMainForm::LoadFromSkinData(TuClientApp* application) {
    QElapsedTimer timer;
    timer.start();
    // A displayBits_ of 0 means no depth was set, so the display is asked instead.
    displayIs32Bits_ = (displayBits_ ? displayBits_ : platform::displayBitsPerPixel()) == 32;
    const QByteArray& skinBlock = state_.config.skinBlock;

    // The half-built window is never painted.
    setUpdatesEnabled(false);
    const SkinReadResult skin = ReadSkin(skinBlock);
    // Controls are built whenever a root was read, even if reading failed later on; the failure
    // box below still appears.
    if (skin.hasRoot) {
        const BuiltSkin built = buildSkin(*this, skin.root);
        for (QWidget* control : built.components)
            components_.append(control);
        for (const QString& line : skin.skipped + built.skipped)
            qCDebug(lcWindow).noquote() << "skin:" << line;
    }
    // The skin decides the border only after it is built, so the frameless flag is set again from
    // hasBorder.
    setWindowFlag(Qt::FramelessWindowHint, !hasBorder());
    // Centred again because the skin may have changed the window's size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!skin.ok()) {
        qCWarning(lcWindow).noquote() << "the skin could not be read to its end:" << skin.error;
        dialogs_.messageBox(texts::kSkinLoadFailed.toString(), state_.windowTitle,
                            IDialogs::Icon::None, IDialogs::Buttons::Ok);
    }
    if (AlphaBlend())
        setWindowOpacity(AlphaBlendValue() / 255.0);

    bindControls(application);

    if (splash_) {
        // Set directly because followedBySplash does nothing until SkinLoaded is true.
        splash_->setGeometry(geometry());
        splash_->UpdateForm();
        splash_->AlginMainForm();
    }
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
    // Called directly because scheduleShapeUpdate does nothing until SkinLoaded is set below.
    updateShape();
    setUpdatesEnabled(true);
    SkinLoaded = true;
    qCInfo(lcWindow) << "skin loaded:" << components_.size() << "controls in" << timer.elapsed()
                     << "ms";
    show();
    update();
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    // The window's own surface takes no action: it neither drags nor activates anything. Where
    // the surface is keyed out the click reaches the splash window below (updateShape).
    event->accept();
}

void TMainForm::paintEvent(QPaintEvent* event) {
    TuForm::paintEvent(event);
    // Under the controls the keyed surface shows the splash window's picture itself, so that
    // what the controls leave transparent looks the same whether or not the window system
    // composes translucent windows.
    if (keyedSurface() && splash_ && splash_->isLayered()) {
        QPainter painter(this);
        painter.setClipRegion(controlsRegion() & event->region());
        // The splash window's image is offset by the difference between the two windows'
        // positions, so it lines up with the splash window's own picture.
        painter.drawImage(splash_->pos() - pos(), splash_->composedImage());
    }
    if (!painted_) {
        // Only the first paint is logged.
        painted_ = true;
        qCInfo(lcWindow) << "main window painted";
    }
}

void TMainForm::moveEvent(QMoveEvent* event) {
    TuForm::moveEvent(event);
    followedBySplash();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    TuForm::resizeEvent(event);
    followedBySplash();
    scheduleShapeUpdate();
}

void TMainForm::followedBySplash() {
    // Does nothing before the skin is loaded, without a splash window, or when the two geometries
    // already match.
    if (!SkinLoaded || !splash_ || splash_->geometry() == geometry())
        return;
    const bool resized = splash_->size() != size();
    splash_->setGeometry(geometry());
    // UpdateForm and a repaint are needed only when the size changed; a plain move only shifts the
    // splash window's geometry.
    if (resized) {
        splash_->UpdateForm();
        update();
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        scheduleShapeUpdate();
        break;
    default:
        break;
    }
    return TuForm::eventFilter(watched, event);
}

void TMainForm::scheduleShapeUpdate() {
    // Merges a burst of child events into one mask update on the next event-loop turn. Nothing is
    // scheduled before the skin is loaded.
    if (shapeUpdatePending_ || !SkinLoaded)
        return;
    shapeUpdatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        shapeUpdatePending_ = false;
        updateShape();
    });
}

QRegion TMainForm::controlsRegion() const {
    QRegion region;
    // Only direct children count, and only those visible relative to this window; hidden controls
    // leave holes in the shape.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(this))
            region += child->geometry();
    return region;
}

void TMainForm::updateShape() {
    // Without window-shape support the window is left unmasked.
    if (!windowShapesSupported())
        return;
    if (!keyedSurface()) {
        // An unkeyed surface is drawn and hit everywhere, so any earlier mask is removed.
        clearMask();
        return;
    }
    // The keyed-out surface is neither drawn nor hit: only the visible controls are.
    QRegion shape = controlsRegion();
    if (shape.isEmpty())
        shape = QRect(0, 0, 1, 1); // an empty mask would mean no mask at all
    setMask(shape);
}

} // namespace qor
