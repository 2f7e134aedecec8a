// Per-user folders.
#pragma once

#include <string>

namespace qor::platform {

// A folder of the user's own for locks and local sockets, created when missing; no trailing
// separator (but a drive's root keeps its own). POSIX: "qorlauncher" under XDG_RUNTIME_DIR, else
// under ~/.cache, mode 0700 and owned by the user; Windows: the user's temporary folder. Empty when
// there is none.
std::string userRuntimeDir();

// The folder of the launcher's settings files, created when missing; no trailing separator (but a
// drive's root keeps its own). Windows: the user's temporary folder in its long form, where the
// settings files of earlier launchers are; elsewhere "qorlauncher" under XDG_CONFIG_HOME (an
// absolute one), else under ~/.config, mode 0700 and owned by the user: a folder of ours that
// others could enter is narrowed to 0700, one owned by somebody else is refused. Empty when there
// is none.
std::string settingsFolder();

} // namespace qor::platform
