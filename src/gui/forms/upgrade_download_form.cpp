/*
 * Builds the upgrade download dialog at fixed positions: a status line and two progress bars, set
 * from outside through showStatus and the progress calls. showModal keeps the event sink only
 * while exec runs. Stop reports to the sink, and a close from Esc, the close button or closeWindow
 * goes ahead only when the sink's closeQuery agrees.
 */
#include "forms/upgrade_download_form.h"

#include "common/texts.h"
#include "forms/design_look.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace qor {

namespace {

QLabel* label(QWidget* parent, const char* name, QStringView text, QPoint at) {
    auto* l = new QLabel(text.toString(), parent);
    l->setObjectName(QLatin1StringView(name));
    l->move(at);
    // adjustSize makes the label exactly fit its text, since no width is given.
    l->adjustSize();
    return l;
}

QProgressBar* bar(QWidget* parent, const char* name, QRect geometry) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QLatin1StringView(name));
    b->setGeometry(geometry);
    b->setTextVisible(false);
    // The range is 0 to 100 until the first progress call replaces it.
    b->setRange(0, 100);
    b->setValue(0);
    return b;
}

} // namespace

TfrmUpgradeDownload::TfrmUpgradeDownload() {
    setObjectName(QStringLiteral("frmUpgradeDownload"));
    setWindowTitle(texts::kUpgradeCaption.toString());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    applyDesignLook(*this, QSize(404, 136));
    setFixedSize(404, 136);
    QFont song(QStringLiteral("宋体"));
    // The listed families are tried in order when the first is not installed.
    song.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    song.setPixelSize(12);
    setFont(song);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(6, 8, 393, 89);
    Label3 = label(GroupBox1, "Label3", texts::kUpgradeStateLabel, {8, 16});
    LabelStatus = label(GroupBox1, "LabelStatus", texts::kUpgradeGettingInfo, {72, 16});
    LabelStatus->setStyleSheet(QStringLiteral("color: #0000FF"));
    // Room for two lines, centred on Label3's: a download's line with its rate and time left
    // wraps above the bar, while a short status keeps Label3's line.
    LabelStatus->ensurePolished();
    const int height = 2 * LabelStatus->sizeHint().height(); // its text is one line now
    LabelStatus->setGeometry(72, Label3->y() + (Label3->height() - height) / 2, 313, height);
    LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LabelStatus->setWordWrap(true);
    Label1 = label(GroupBox1, "Label1", texts::kUpgradeCurrentLabel, {8, 40});
    ProgressBarCurDownload = bar(GroupBox1, "ProgressBarCurDownload", {72, 40, 313, 17});
    Label2 = label(GroupBox1, "Label2", texts::kUpgradeAllLabel, {8, 64});
    ProgressBarAll = bar(GroupBox1, "ProgressBarAll", {72, 64, 313, 17});
    ButtonStop = new QPushButton(texts::kUpgradeStop.toString(), this);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setGeometry(152, 103, 105, 25);
    // Without autoDefault, Enter does not press Stop.
    ButtonStop->setAutoDefault(false);
    connect(ButtonStop, &QPushButton::clicked, this, [this] {
        // Outside showModal there is no sink, so a click does nothing.
        if (events_)
            events_->stopPressed();
    });
}

void TfrmUpgradeDownload::showStatus(const QString& text) {
    LabelStatus->setText(text);
}

void TfrmUpgradeDownload::showCurrentProgress(qint64 position, qint64 maximum) {
    setBar(*ProgressBarCurDownload, position, maximum);
}

void TfrmUpgradeDownload::showOverallProgress(qint64 position, qint64 maximum) {
    setBar(*ProgressBarAll, position, maximum);
}

void TfrmUpgradeDownload::showModal(IUpgradeWindowEvents& events) {
    events_ = &events;
    exec();
    // The sink is cleared once exec returns, so later clicks and closes no longer reach it.
    events_ = nullptr;
}

void TfrmUpgradeDownload::closeWindow() {
    // close goes through closeEvent, so closeQuery can veto this close too.
    close();
}

void TfrmUpgradeDownload::setBar(QProgressBar& bar, qint64 position, qint64 maximum) {
    // For a maximum of zero or less, the bar shows empty. A 0 to 0 range would make QProgressBar
    // show its busy animation.
    if (maximum <= 0) {
        bar.setRange(0, 1);
        bar.setValue(0);
        return;
    }
    // The values are halved until they fit an int. For example, 5,000,000,000 needs a shift of 2,
    // giving 1,250,000,000.
    int shift = 0;
    while ((maximum >> shift) > std::numeric_limits<int>::max())
        ++shift;
    bar.setRange(0, int(maximum >> shift));
    // The position is clamped to 0 through maximum and shifted by the same amount, so the filled
    // fraction is kept.
    bar.setValue(int(std::clamp<qint64>(position, 0, maximum) >> shift));
}

void TfrmUpgradeDownload::closeEvent(QCloseEvent* event) {
    if (events_ && !events_->closeQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // done ends exec directly; calling reject here would call close again and recurse.
    QDialog::done(QDialog::Rejected);
}

void TfrmUpgradeDownload::reject() {
    // Esc reaches reject, which routes through close so that closeQuery is asked.
    close();
}

} // namespace qor
