#include "platform.h"
#include "platform_names.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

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

NamedMutex::NamedMutex(const std::string& name) {
    const std::string dir = userRuntimeDir();
    if (dir.empty()) {
        error_ = "no private runtime folder for the lock file";
        return;
    }
    const std::string path = dir + "/" + detail::safeObjectName(name) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return;
    }
    // The lock goes with the process, so a crashed launcher never blocks the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            alreadyExists_ = true;
        else
            error_ = path + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    handle_ = fd;
}

NamedMutex::~NamedMutex() {
    if (held())
        ::close(static_cast<int>(handle_));
}

std::string instanceChannelName(const std::string& mutexName) {
    const std::string dir = userRuntimeDir();
    const std::string base = detail::safeObjectName(mutexName) + ".sock";
    return dir.empty() ? base : dir + "/" + base;
}

// Outside Windows the current screen counts as true colour and nothing is switched.
int displayBitsPerPixel() {
    return 32;
}

ColorDepthFix fixColorDepth() {
    return {};
}

void addFirewallException(const std::string&, const std::string&) {}

} // namespace platform
