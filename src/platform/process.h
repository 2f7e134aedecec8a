// The running program (where it is and what it was given) and the start of another one.
#pragma once

#include <string>
#include <vector>

namespace qor::platform {

// Full path of the running executable; empty when the system cannot tell.
std::string executablePath();

// The program's arguments in UTF-8, the program name first. Windows hands main() its arguments
// in the ANSI code page, which cannot hold every character, so there they are read again from
// the wide command line.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Standard output and error carry bytes as written: on Windows they would otherwise turn every
// "\n" into "\r\n", and a tool's JSON lines or written files would differ from elsewhere.
void useBinaryStandardOutput();

// Ends the program with `code` once its own work is done and saved. On Windows the process
// ends at once, without the libraries' teardown: a thread the system still runs for the
// program (a name lookup waiting for a slow resolver) would otherwise keep it from ending.
// Elsewhere as exit().
[[noreturn]] void endProgram(int code);

// A program to start. The executable is named apart from the arguments, so a blank in its path
// can never make the system start another program.
struct ProcessStart {
    std::string program;                // the executable file
    std::vector<std::string> arguments; // what follows it (POSIX: argv[1...])
    // Windows: the command line the program sees, taken as it stands; empty: the program and the
    // arguments, quoted where needed. Elsewhere unused.
    std::string commandLine;
    std::string workingDir; // empty: this process's own
};

struct ProcessStartResult {
    enum class Failure {
        None,     // the program runs
        System,   // the system refused: `errorCode` and `error` say why
        NoRunner, // a Windows program outside Windows, and neither wine nor a runner is there
    };
    Failure failure = Failure::None;
    unsigned long errorCode = 0; // GetLastError() on Windows, errno elsewhere
    std::string error;           // the system's text for it
    unsigned long processId = 0;
    std::string runner; // the program that runs a Windows program outside Windows; empty if none

    bool started() const { return failure == Failure::None; }
};

// The environment variable that names the program to run Windows programs with outside Windows;
// when it is unset, `wine` on the PATH is taken.
inline constexpr const char* kClientRunnerVariable = "QOR_CLIENT_RUNNER";

// True when the file begins with "MZ", as every Windows program does.
bool isWindowsProgram(const std::string& path);

// Starts the program with this process's environment and returns at once; the new process is
// not waited for. Windows: CreateProcess with the program as the application name, handle
// inheritance on. Elsewhere: posix_spawn; a Windows program runs through the runner, which gets
// the program's path and then the arguments.
ProcessStartResult startProcess(const ProcessStart& start);

} // namespace qor::platform
