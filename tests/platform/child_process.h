// A second real process for the tests: a program started with its standard input and output
// connected to the test, on both systems.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor::platform::test {

class ChildProcess {
public:
    // Starts the program with the arguments (UTF-8); started() tells whether it runs.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }
    // The next line of the child's output without its line break; nothing at the end of the
    // output or when no line came within the time.
    std::optional<std::string> readLine(int timeoutMs = 30000);
    // The child reads the end of its input.
    void closeInput();
    void kill();
    // The exit code; -1 when the child did not end within the time.
    int wait(int timeoutMs = 30000);

private:
    bool started_ = false;
    bool ended_ = false;
    int exitCode_ = -1;
#ifdef _WIN32
    void* process_ = nullptr;
    void* input_ = nullptr;
    void* output_ = nullptr;
#else
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
#endif
};

} // namespace qor::platform::test
