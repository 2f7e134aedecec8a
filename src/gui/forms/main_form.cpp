#include "forms/main_form.h"

#include "app/launcher_state.h"
#include "controls/tu_inf_lable.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

TMainForm::TMainForm(qor::LauncherState& state, QWidget* splash)
    : QWidget(splash, Qt::Window | Qt::FramelessWindowHint), state_(state) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(state.windowTitle);
    resize(977, 656);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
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
