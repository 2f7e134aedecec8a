// The page of TuWebBrowser where the build has a web engine: silent (no dialog boxes) and
// without new windows when asked.
#pragma once

#include "net/web_address.h"

#include <QWebEnginePage>

namespace qor {

class WebEnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

    void setSilent(bool silent) { silent_ = silent; }
    void setCancelNewWindows(bool cancel) { cancelNewWindows_ = cancel; }

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override {
        if (!silent_)
            QWebEnginePage::javaScriptAlert(origin, message);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override {
        return silent_ ? false : QWebEnginePage::javaScriptConfirm(origin, message);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& value,
                          QString* result) override {
        return silent_ ? false : QWebEnginePage::javaScriptPrompt(origin, message, value, result);
    }
    // Pages stay on http and https.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool mainFrame) override {
        return (isWebUrl(url) || url.toString() == u"about:blank") &&
               QWebEnginePage::acceptNavigationRequest(url, type, mainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType type) override {
        return cancelNewWindows_ ? nullptr : QWebEnginePage::createWindow(type);
    }

private:
    bool silent_ = false;
    bool cancelNewWindows_ = false;
};

} // namespace qor
