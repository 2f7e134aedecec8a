// What the platform tests share on both systems: paths from UTF-8, private folders, the
// programs built beside the tests, and whether the Windows build runs under Wine.
#pragma once

#include <filesystem>
#include <string>

namespace qor::platform::test {

// True when the Windows build runs under Wine; false everywhere else.
bool underWine();

// This process's id: names made with it never meet those of a run beside this one.
unsigned long processId();

// A path from UTF-8 text and back (std::string paths are in the ANSI code page on Windows).
std::filesystem::path u8path(const std::string& utf8);
std::string u8string(const std::filesystem::path& path);

// A program built beside the test program, by its name without ".exe".
std::filesystem::path siblingProgram(const std::string& name);

// A new empty folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable of this process (as the system's own calls see it) and puts the
// earlier value back with the object. An empty value removes the variable.
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::string earlier_;
    bool hadValue_ = false;
};

} // namespace qor::platform::test
