#include "firewall.h"

namespace qor::platform {

// The firewalls of other systems have no per-program exceptions to register.
void addFirewallException(const std::string&, const std::string&) {}

} // namespace qor::platform
