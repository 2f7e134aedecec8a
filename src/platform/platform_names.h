// Names derived from a mutex name that are safe as file, socket and pipe names.
#pragma once

#include <string>

namespace qor::platform::detail {

// A short ASCII name: readable characters of the mutex name kept, a stable hash of the whole
// name appended so that different names never meet.
std::string safeObjectName(const std::string& name);

} // namespace qor::platform::detail
