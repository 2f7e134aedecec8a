/*
 * Starts a program as a child process whose standard input and output are pipes held by the test:
 * on Windows through CreatePipe and CreateProcessW, elsewhere through pipe2 and posix_spawn. The
 * constructor leaves started_ false when a pipe or the start fails. readLine takes one byte at a
 * time from the output pipe until a line break, the deadline or the end of output. closeInput
 * closes the test's end of the input pipe so the child reads end of input. wait caches the exit
 * code in exitCode_ and sets ended_, which kill and the destructor check so an ended child is
 * never killed or waited for again.
 */
#include "child_process.h"

#include "test_support.h"

#include <chrono>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_text.h"
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child gets the test's environment.
extern char** environ;
#endif

namespace qor::platform::test {

namespace {

using Clock = std::chrono::steady_clock;

#ifdef _WIN32
// One argument as the C runtime and CommandLineToArgvW split it again: quoted when it holds a
// blank or a quote or is empty; backslashes doubled only before a quote.
std::wstring quoted(const std::wstring& argument) {
    // A plain argument passes unchanged, e.g. abc stays abc; an empty one becomes a pair of
    // quotes.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled plus one to escape the quote: a\"b gives a, three
        // backslashes, quote, b, all inside quotes.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}
#endif

} // namespace

#ifdef _WIN32

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) {
    // Both pipes are made inheritable so the child can receive its ends.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr, input = nullptr, output = nullptr;
    if (!CreatePipe(&childInput, &input, &inheritable, 0))
        return;
    if (!CreatePipe(&output, &childOutput, &inheritable, 0)) {
        CloseHandle(childInput);
        CloseHandle(input);
        return;
    }
    // The test's own ends must not be inherited, or the child would hold a write end of its own
    // input and never read end of input after closeInput.
    SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
    input_ = input;
    output_ = output;

    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& argument : arguments)
        commandLine += L" " + quoted(win32::widen(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    // Error output goes to the test's own, so it shows in the test log.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    started_ = CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                              0, nullptr, nullptr, &startup, &info);
    // The parent drops the child's ends; otherwise the output pipe would never report its end when
    // the child exits.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (started_) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (started_ && !ended_) {
        kill();
        wait();
    }
    if (output_)
        CloseHandle(output_);
    if (process_)
        CloseHandle(process_);
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        DWORD available = 0;
        // Fails once the writer is gone; whatever partial line was read is still returned.
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr))
            return line.empty() ? std::nullopt : std::optional<std::string>(line); // closed
        if (available == 0) {
            if (Clock::now() > deadline)
                return std::nullopt;
            // Peeking never blocks, so this polls every 5 ms; the deadline is checked only while
            // nothing is waiting.
            Sleep(5);
            continue;
        }
        char c = 0;
        DWORD read = 0;
        if (!ReadFile(output_, &c, 1, &read, nullptr) || read == 0)
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n')
            return line;
        // Carriage returns are dropped so CRLF lines compare like LF lines.
        if (c != '\r')
            line += c;
    }
}

void ChildProcess::closeInput() {
    if (input_) {
        CloseHandle(input_);
        input_ = nullptr;
    }
}

void ChildProcess::kill() {
    if (started_ && !ended_)
        TerminateProcess(process_, 137);
}

int ChildProcess::wait(int timeoutMs) {
    if (!started_)
        return -1;
    if (!ended_) {
        // A timeout leaves ended_ false, so a later wait can try again.
        if (WaitForSingleObject(process_, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        exitCode_ = static_cast<int>(code);
        ended_ = true;
    }
    return exitCode_;
}

#else

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments) {
    int in[2], out[2];
    // Close-on-exec on both pipes: adddup2 gives the child clean copies on 0 and 1, while the
    // originals close at exec.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string path = u8string(program);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // On failure started_ stays false, but the pipe ends below are still stored and later closed
    // by closeInput and the destructor.
    started_ = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    pid_ = pid;
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (started_ && !ended_) {
        kill();
        wait();
    }
    if (output_ >= 0)
        ::close(output_);
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{output_, POLLIN, 0};
        // The remaining time is cut to whole milliseconds; once past the deadline poll checks once
        // without waiting, and a partial line is dropped.
        const int polled = ::poll(&ready, 1, left.count() > 0 ? int(left.count()) : 0);
        // An interrupted poll restarts with the time left recomputed.
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        char c = 0;
        const ssize_t n = ::read(output_, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes is the end of the child's output.
        if (n <= 0)
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        if (c == '\n')
            return line;
        line += c;
    }
}

void ChildProcess::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

void ChildProcess::kill() {
    if (started_ && !ended_)
        ::kill(pid_, SIGKILL);
}

int ChildProcess::wait(int timeoutMs) {
    if (!started_)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended_) {
        int status = 0;
        // WNOHANG never blocks, so this checks every 2 ms until the deadline.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A child calling exit(3) gives 3; one ended by SIGKILL gives 128 + 9 = 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            ended_ = true;
        } else if (done < 0 && errno != EINTR) {
            return -1;
        } else if (Clock::now() > deadline) {
            return -1;
        } else {
            ::usleep(2000);
        }
    }
    return exitCode_;
}

#endif

} // namespace qor::platform::test
