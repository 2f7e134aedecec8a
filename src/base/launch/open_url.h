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

// The launcher's opener: OpenURL.
class SystemUrlOpener final : public IUrlOpener {
public:
    void openUrl(const QString& url) override { OpenURL(url); }
};

} // namespace qor
