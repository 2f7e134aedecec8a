// Opening a web page in the player's browser: the account pages, the web-address buttons, the
// real-name page. The launcher opens them through the system (launch/open_url.h); tests and
// qorpack record them.
#pragma once

#include <QString>

namespace qor {

class IUrlOpener {
public:
    // Only http and https addresses are opened; the outcome is not reported.
    virtual void openUrl(const QString& url) = 0;
    // A link of the skin, which may use the shell's other schemes (launch/open_url.h).
    virtual void openSkinAddress(const QString& url) { openUrl(url); }

protected:
    ~IUrlOpener() = default;
};

} // namespace qor
