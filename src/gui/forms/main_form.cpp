#include "forms/main_form.h"

#include "app/launcher_state.h"
#include "controls/tu_inf_lable.h"
#include "forms/design_look.h"

#include <QDir>
#include <QFileInfo>

namespace qor {

TMainForm::TMainForm(LauncherState& state, QWidget* splash)
    : QWidget(splash, Qt::Window | Qt::FramelessWindowHint), state_(state) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(state.windowTitle);
    applyDesignLook(*this, QSize(977, 656));
}

void TMainForm::FormCreate() {
    state_.uHomePath =
        QDir::toNativeSeparators(QFileInfo(state_.exePath).absolutePath() + QLatin1Char('/'));
}

void TMainForm::showStatus(std::optional<quint32> rgb, const QString& text) {
    for (TuInfLable* label : findChildren<TuInfLable*>()) {
        if (rgb) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor::fromRgb(*rgb));
            label->setPalette(palette);
        }
        label->setText(text);
    }
}

} // namespace qor
