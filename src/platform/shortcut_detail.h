// What both sides of the shortcut topic share.
#pragma once

#include <string>

namespace qor::platform::detail {

// The title can be a file name on its own: not empty, not "." or "..", no path separator.
bool isFileTitle(const std::string& title);

} // namespace qor::platform::detail
