// The system firewall.
#pragma once

#include <string>

namespace qor::platform {

// Lets the program at imageFileName through the Windows Firewall in every network, under the
// given name; an earlier entry for the same program is replaced. Every error (no firewall
// objects, no rights) is swallowed. Elsewhere nothing happens.
void addFirewallException(const std::string& name, const std::string& imageFileName);

} // namespace qor::platform
