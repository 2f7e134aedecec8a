/*
 * Holds the title check that both platform sides of shortcut creation share.
 */
#include "shortcut.h"
#include "shortcut_detail.h"

namespace qor::platform::detail {

bool isFileTitle(const std::string& title) {
    return !title.empty() && title != "." && title != ".." &&
           title.find_first_of("/\\") == std::string::npos;
}

} // namespace qor::platform::detail
