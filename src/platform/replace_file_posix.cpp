/*
 * Replaces and flushes files on POSIX, returning errno's text on failure.
 */
#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qor::platform {

std::string replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return {};
    return std::strerror(errno);
}

std::string syncFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    const bool synced = ::fsync(fd) == 0;
    // errno is kept before close, which could change it.
    const int error = errno;
    ::close(fd);
    return synced ? std::string() : std::strerror(error);
}

} // namespace qor::platform
