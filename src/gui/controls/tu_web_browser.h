// The embedded page of the skin. With a web engine in the build it shows the page; without one
// it is a light link that shows the page address and opens it in the system browser when
// clicked. Either way only http and https addresses are shown or opened.
#pragma once

#include "controls/skin_control.h"

#include <QUrl>
#include <QWidget>

namespace qor {

class TuWebBrowser : public QWidget, public SkinControl {
    Q_OBJECT
public:
    explicit TuWebBrowser(QWidget* parent = nullptr);
    ~TuWebBrowser() override;

    // The page the skin names.
    const QString& OpenUrl() const { return FOpenUrl; }
    void SetOpenUrl(const QString& url) { FOpenUrl = url; }
    // No dialog boxes from the page.
    void SetSilent(bool silent);
    bool Silent() const { return silent_; }
    // Requests of the page to open a new window are refused.
    void SetCancelNewWindows(bool cancel);
    // Shows the page at `url`; an address that is not http or https shows nothing.
    void Navigate(const QString& url);
    // The page shown now; empty when none.
    QUrl currentUrl() const { return current_; }
    // The build shows pages itself.
    static bool hasWebEngine();

    bool setSkinProperty(const QString& name, const FormValue& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QUrl linkUrl() const;

    QString FOpenUrl;
    QUrl current_;
    bool silent_ = false;
    bool cancelNewWindows_ = false;
    QWidget* engineView_ = nullptr; // the web engine's view, when the build has one
};

} // namespace qor
