/*
 * Finds or makes the per-user runtime and settings folders through the private-folder helpers,
 * falling back from the XDG variables to folders under HOME.
 */
#include "folders.h"
#include "posix_files.h"

#include <cstdlib>

namespace qor::platform {

std::string userRuntimeDir() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string dir = std::string(runtime) + "/qorlauncher";
        if (posix::makePrivateFolder(dir))
            return dir;
    }
    // Without a runtime folder: a private folder under the user's cache, never a shared one.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    const std::string cache = std::string(home) + "/.cache";
    // The result here is not checked; the private-folder call below decides whether a folder is
    // returned.
    posix::makeFolder(cache);
    const std::string dir = cache + "/qorlauncher";
    return posix::makePrivateFolder(dir) ? dir : std::string();
}

std::string settingsFolder() {
    const std::string base = posix::userBaseFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty())
        return {};
    const std::string dir = base + "/qorlauncher";
    return posix::makePrivateFolder(dir) ? dir : std::string();
}

} // namespace qor::platform
