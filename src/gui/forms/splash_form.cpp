#include "forms/splash_form.h"

#include "forms/design_look.h"
#include "forms/main_form.h"

namespace qor {

TSplashForm_Login_Qorvan::TSplashForm_Login_Qorvan(const QString& title) {
    setObjectName(QStringLiteral("SplashForm_Login_Qorvan"));
    setWindowTitle(title);
    applyDesignLook(*this, QSize(714, 344));
}

void TSplashForm_Login_Qorvan::AlginMainForm() {
    if (!mainForm_ || !mainForm_->SkinLoaded)
        return;
    mainForm_->move(pos());
    mainForm_->raise();
}

void TSplashForm_Login_Qorvan::bringToFront() {
    showNormal();
    raise();
    activateWindow();
    AlginMainForm();
    if (mainForm_ && mainForm_->isVisible())
        mainForm_->raise();
}

void TSplashForm_Login_Qorvan::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mainForm_)
        mainForm_->show();
    AlginMainForm();
}

void TSplashForm_Login_Qorvan::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    AlginMainForm();
}

} // namespace qor
