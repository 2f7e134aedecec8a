// Per-user folders.
#pragma once

#include <string>

namespace qor::platform {

// A folder of the user's own for locks and local sockets, created when missing; no trailing
// separator (but a drive's root keeps its own). POSIX: "qorlauncher" under XDG_RUNTIME_DIR, else
// under ~/.cache, mode 0700 and owned by the user; Windows: the user's temporary folder. Empty when
// there is none.
std::string userRuntimeDir();

} // namespace qor::platform
