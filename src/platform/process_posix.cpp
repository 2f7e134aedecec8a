/*
 * Gives the POSIX side of the process functions: the running executable, the arguments as passed,
 * and program start through posix_spawn. startProcess checks the program's first bytes and, for a
 * Windows program, finds a runner the way the shell would and puts it before the program in argv.
 */
#include "process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace qor::platform {

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so only the n bytes it reports are taken.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

void useBinaryStandardOutput() {}

void endProgram(int code) {
    std::exit(code);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    // POSIX passes arguments as bytes, and they are taken unchanged as UTF-8.
    return std::vector<std::string>(argv, argv + argc);
}

namespace {

// A program name as the shell finds it: a name with a "/" as it is, otherwise the first
// executable file of that name on the PATH; empty when there is none.
std::string findProgram(const std::string& name) {
    // An empty name comes back empty, which callers read as not found.
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t begin = 0;
    // The <= lets an empty last entry be tried: PATH "/usr/bin::/bin" tries /usr/bin/wine, ./wine
    // and /bin/wine, and an unset PATH tries only ./wine.
    while (begin <= folders.size()) {
        std::size_t end = folders.find(':', begin);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > begin ? folders.substr(begin, end - begin) : ".";
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return {};
}

ProcessStartResult systemFailure(int code) {
    ProcessStartResult result;
    result.failure = ProcessStartResult::Failure::System;
    result.errorCode = static_cast<unsigned long>(code);
    // posix_spawn returns its error number instead of setting errno, so the code is passed in.
    result.error = std::strerror(code);
    return result;
}

} // namespace

ProcessStartResult startProcess(const ProcessStart& start) {
    std::vector<std::string> argv;
    std::string runner;
    if (isWindowsProgram(start.program)) {
        const char* named = std::getenv(kClientRunnerVariable);
        // An empty QOR_CLIENT_RUNNER counts as unset, and wine is looked up instead.
        runner = findProgram(named && *named ? named : "wine");
        if (runner.empty()) {
            ProcessStartResult result;
            result.failure = ProcessStartResult::Failure::NoRunner;
            result.error = named && *named ? std::string(kClientRunnerVariable) + " names \"" +
                                                 named + "\", which is no program on the PATH"
                                           : "wine is not on the PATH and " +
                                                 std::string(kClientRunnerVariable) + " is unset";
            return result;
        }
        argv.push_back(runner);
    }
    // The program's path follows the runner, so the runner receives it as its first argument.
    argv.push_back(start.program);
    argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> pointers;
    // The pointers reach into argv's strings, so argv must not change until posix_spawn has
    // returned.
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!start.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.workingDir.c_str());
    pid_t pid = 0;
    // posix_spawn does not search the PATH: argv.front() is the runner as found, or the program
    // path as given.
    const int code =
        posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (code != 0)
        return systemFailure(code);
    ProcessStartResult result;
    result.processId = static_cast<unsigned long>(pid);
    // The runner is reported only for a started process.
    result.runner = runner;
    return result;
}

} // namespace qor::platform
