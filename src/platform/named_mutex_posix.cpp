/*
 * Implements the single-instance mutex on POSIX as a non-blocking exclusive flock on a lock file
 * in the private runtime folder, and puts the instance socket in that same folder. The descriptor
 * stays open while the object lives, and closing it in the destructor drops the lock.
 */
#include "folders.h"
#include "named_mutex.h"
#include "platform_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qor::platform {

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
        // EWOULDBLOCK means another descriptor holds the lock, so this start is a second one; any
        // other error is reported with the path.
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

} // namespace qor::platform
