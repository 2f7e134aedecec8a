#include "folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

namespace {

bool makePrivateDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

std::string userRuntimeDir() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string dir = std::string(runtime) + "/qorlauncher";
        if (makePrivateDir(dir))
            return dir;
    }
    // Without a runtime folder: a private folder under the user's cache, never a shared one.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    const std::string cache = std::string(home) + "/.cache";
    makePrivateDir(cache);
    const std::string dir = cache + "/qorlauncher";
    return makePrivateDir(dir) ? dir : std::string();
}

} // namespace qor::platform
