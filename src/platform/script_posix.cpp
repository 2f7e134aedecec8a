#include "script.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::platform {

namespace {

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void runDetached(const char* path, int reportFd) {
    if (fork() != 0) // the middle process ends at once: the script is nobody's child
        _exit(0);
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    const char* argv[] = {"/bin/sh", path, nullptr};
    execv("/bin/sh", const_cast<char* const*>(argv));
    const int error = errno;
    (void)!write(reportFd, &error, sizeof error);
    _exit(127);
}

} // namespace

bool restoreNormalPriority(std::string* error) {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno != 0 || current <= 0)
        return true; // normal or higher already
    if (setpriority(PRIO_PROCESS, 0, 0) == 0)
        return true;
    if (error)
        *error = std::strerror(errno);
    return false;
}

long currentProcessId() {
    return static_cast<long>(getpid());
}

bool startScript(const std::string& path, std::string* error) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        if (error)
            *error = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        runDetached(path.c_str(), report[1]);
    }
    close(report[1]);
    int status = 0;
    waitpid(child, &status, 0);
    // The pipe closes on a successful exec; an error number arrives otherwise.
    int execError = 0;
    const ssize_t n = read(report[0], &execError, sizeof execError);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof execError)) {
        if (error)
            *error = std::strerror(execError);
        return false;
    }
    return true;
}

} // namespace qor::platform
