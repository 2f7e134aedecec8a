// The operating-system layer: only what differs between systems lives here. Plain C++ with std
// types; texts and paths are UTF-8. One header per topic, each with a POSIX and a Windows
// implementation (README.md in this folder); this header brings them all in.
#pragma once

#include "browser.h"
#include "codepage.h"
#include "device_identity.h"
#include "display.h"
#include "firewall.h"
#include "folders.h"
#include "named_mutex.h"
#include "process.h"
#include "registry.h"
#include "replace_file.h"
#include "script.h"
#include "secret.h"
#include "shortcut.h"

namespace qor::platform {

#ifdef _WIN32
inline constexpr bool kIsWindows = true;
#else
inline constexpr bool kIsWindows = false;
#endif

} // namespace qor::platform
