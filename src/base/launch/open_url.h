// OpenURL: a web page handed to the system's browser, http and https only.
#pragma once

#include "common/url_opener.h"

#include <QString>

namespace qor {

// The address as it goes to the browser: parsed leniently (query values are appended as they
// are, unencoded), then encoded; empty when it is no http or https address with a host.
QString encodedWebAddress(const QString& url);

// Logs the address and asks the system to open it; false when the address was refused or no
// browser could be started.
bool OpenURL(const QString& url);

// A skin's own link as it goes to the system: the publisher may use the shell's schemes
// ("mailto:", an application's own) and a bare "www." address (opened as http); never a local
// file, a script or a program. Empty when refused.
QString skinAddress(const QString& url);
bool OpenSkinAddress(const QString& url);

// The launcher's opener: OpenURL, and OpenSkinAddress for the skin's links.
class SystemUrlOpener final : public IUrlOpener {
public:
    void openUrl(const QString& url) override { OpenURL(url); }
    void openSkinAddress(const QString& url) override { OpenSkinAddress(url); }
};

} // namespace qor
