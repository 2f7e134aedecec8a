/*
 * Implements the skin's embedded page in two builds, chosen by QOR_HAVE_WEBENGINE. With the
 * engine, a QWebEngineView running a WebEnginePage fills the widget, and the silent, new-window
 * and navigation settings are passed to that page. Without it, the widget paints a rounded card
 * that shows the link address, and a left click released inside the card opens that address in the
 * system browser. The address is the last Navigate target, or the skin's OpenUrl until Navigate
 * has given one; both pass through webUrl.
 */
#include "controls/tu_web_browser.h"

#include "common/texts.h"
#include "net/web_address.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#ifdef QOR_HAVE_WEBENGINE
#include "controls/web_engine_page.h"

#include <QWebEngineView>
#endif

namespace qor {

TuWebBrowser::TuWebBrowser(QWidget* parent) : QWidget(parent) {
    // The translucent background lets the parent show through the rounded card's corners. The
    // engine view starts at the widget's rect, and resizeEvent keeps it matched.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(300, 150);
#ifdef QOR_HAVE_WEBENGINE
    auto* view = new QWebEngineView(this);
    view->setPage(new WebEnginePage(view));
    view->setGeometry(rect());
    engineView_ = view;
#endif
}

TuWebBrowser::~TuWebBrowser() = default;

bool TuWebBrowser::hasWebEngine() {
#ifdef QOR_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

void TuWebBrowser::SetSilent(bool silent) {
    // The flag is stored in both builds, so Silent answers the same with or without an engine.
    silent_ = silent;
#ifdef QOR_HAVE_WEBENGINE
    static_cast<WebEnginePage*>(static_cast<QWebEngineView*>(engineView_)->page())
        ->setSilent(silent);
#endif
}

void TuWebBrowser::SetCancelNewWindows(bool cancel) {
    cancelNewWindows_ = cancel;
#ifdef QOR_HAVE_WEBENGINE
    static_cast<WebEnginePage*>(static_cast<QWebEngineView*>(engineView_)->page())
        ->setCancelNewWindows(cancel);
#endif
}

void TuWebBrowser::Navigate(const QString& url) {
    // When webUrl gives an empty address, the engine stays on its current page, but the card falls
    // back to showing OpenUrl. update repaints the card; with an engine, paintEvent returns at
    // once.
    current_ = webUrl(url);
#ifdef QOR_HAVE_WEBENGINE
    if (!current_.isEmpty())
        static_cast<QWebEngineView*>(engineView_)->setUrl(current_);
#endif
    update();
}

bool TuWebBrowser::setSkinProperty(const QString& name, const FormValue& value) {
    if (name == u"OpenUrl") {
        // The address is only stored here, not navigated to.
        FOpenUrl = value.toString();
        return true;
    }
    if (name == u"Silent") {
        SetSilent(value.toBool());
        return true;
    }
    // The platform browser's own settings.
    return name == u"RegisterAsBrowser" || name == u"RegisterAsDropTarget" || name == u"Offline" ||
           name == u"ControlData";
}

void TuWebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (engineView_)
        engineView_->setGeometry(rect());
}

void TuWebBrowser::paintEvent(QPaintEvent*) {
    if (engineView_)
        return;
    // The link card: a frame, the address and what a click does.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    painter.setBrush(QColor(10, 16, 32, 150));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QUrl shown = linkUrl();
    if (shown.isEmpty())
        return;
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QRect inner = rect().adjusted(10, 6, -10, -6);
    const int line = painter.fontMetrics().height();
    // Two lines need an inner height of at least three line heights. At the default height of 150
    // px the inner rect is 138 px tall, so any line height up to 46 px gives the two-line layout.
    const bool twoLines = inner.height() >= 3 * line;
    QRect first = inner;
    if (twoLines)
        first = QRect(inner.left(), inner.center().y() - line - 2, inner.width(), line);
    painter.setPen(QColor(0x9F, 0xC6, 0xFF));
    painter.drawText(
        first, Qt::AlignHCenter | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(shown.toDisplayString(), Qt::ElideMiddle, inner.width()));
    if (!twoLines)
        return;
    painter.setPen(QColor(255, 255, 255, 150));
    painter.drawText(QRect(inner.left(), inner.center().y() + 2, inner.width(), line),
                     Qt::AlignHCenter | Qt::AlignVCenter, texts::kWebPageLink.toString());
}

void TuWebBrowser::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Acting on release, and only inside the rect, lets a press dragged off the card cancel the
    // open. isWebUrl keeps any other scheme from being opened.
    if (engineView_ || event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    if (const QUrl url = linkUrl(); isWebUrl(url))
        QDesktopServices::openUrl(url);
}

QUrl TuWebBrowser::linkUrl() const {
    // Until the window navigates it, the link names the page of the skin.
    return current_.isEmpty() ? webUrl(FOpenUrl) : current_;
}

} // namespace qor
