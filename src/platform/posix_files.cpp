/*
 * Creates folders for the user's own data on POSIX and works out where a base folder belongs.
 * userBaseFolderPath picks the path from an environment variable or the home folder, and
 * userBaseFolder then creates each folder on the way down to it.
 */
#include "posix_files.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform::posix {

bool makeFolder(const std::string& path) {
    // An existing entry is accepted here; the stat below decides whether it is a folder, following
    // a link to one.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat, unlike stat, sees a symbolic link itself, so a link to a folder is refused.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Group and other bits are cleared only when set: an existing 0755 folder gives 055 here and
    // is changed to 0700.
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

std::string userBaseFolderPath(const char* variable, const std::string& underHome) {
    std::string base;
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        base = std::string(home) + "/" + underHome;
    }
    // Trailing slashes go but the root stays: "/data/cfg//" becomes "/data/cfg", and "/" stays
    // "/".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

std::string userBaseFolder(const char* variable, const std::string& underHome) {
    const std::string base = userBaseFolderPath(variable, underHome);
    if (base.empty())
        return {};
    // Every folder on the way, from the top.
    for (std::size_t slash = base.find('/', 1); slash != std::string::npos;
         slash = base.find('/', slash + 1))
        makeFolder(base.substr(0, slash));
    return makeFolder(base) ? base : std::string();
}

} // namespace qor::platform::posix
