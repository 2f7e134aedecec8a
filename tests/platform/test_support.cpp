/*
 * Implements the shared platform test helpers, choosing Win32 or POSIX calls at compile time.
 * Paths move between UTF-8 std::string and std::filesystem::path by reinterpreting the same bytes
 * as char8_t, so no code-page conversion happens; siblingProgram builds on this with
 * executablePath. TempFolder and ScopedEnvironment are scope guards: the constructor creates or
 * changes process-wide state, and the destructor removes or restores it.
 */
#include "test_support.h"

#include "platform.h"

#include <atomic>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_text.h"
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace qor::platform::test {

unsigned long processId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

bool underWine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports wine_get_version and Windows' own does not, so finding the export is
    // the whole test.
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

std::filesystem::path u8path(const std::string& utf8) {
    // The bytes are copied unchanged into a u8string so the path constructor reads them as UTF-8
    // rather than in the narrow code page.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string u8string(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::filesystem::path siblingProgram(const std::string& name) {
    // On Windows "helper" becomes <folder of this executable>/helper.exe; elsewhere it becomes
    // <folder>/helper.
    return u8path(executablePath()).parent_path() / (name + (kIsWindows ? ".exe" : ""));
}

TempFolder::TempFolder() {
    // One counter serves every TempFolder in the process, and it is atomic so that concurrent
    // constructions get distinct numbers, giving names such as qor-platform-test-4242-3.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("qor-platform-test-" + std::to_string(processId()) + "-" + std::to_string(++counter));
    // A folder left behind by an earlier run with the same process id and count is wiped so the
    // new one starts empty; these calls throw on failure.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // A destructor must not throw, so removal errors are dropped and the folder may remain.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::ScopedEnvironment(const std::string& name, const std::string& value)
    : name_(name) {
#ifdef _WIN32
    const std::wstring wide = win32::widen(name);
    // With no buffer the call returns the size needed, including the terminator, and 0 when the
    // variable is not set.
    const DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (n > 0) {
        std::wstring earlier(n, L'\0');
        // The second call returns the length without the terminator, so the resize drops the
        // trailing null.
        earlier.resize(GetEnvironmentVariableW(wide.c_str(), earlier.data(), n));
        earlier_ = win32::narrow(earlier);
        hadValue_ = true;
    }
    // A null value deletes the variable, which is how an empty value means removal here.
    SetEnvironmentVariableW(wide.c_str(), value.empty() ? nullptr : win32::widen(value).c_str());
#else
    if (const char* earlier = std::getenv(name.c_str())) {
        earlier_ = earlier;
        hadValue_ = true;
    }
    if (value.empty())
        ::unsetenv(name.c_str());
    else
        ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

ScopedEnvironment::~ScopedEnvironment() {
#ifdef _WIN32
    // When the variable was absent before, it is deleted again rather than set to an empty value.
    SetEnvironmentVariableW(win32::widen(name_).c_str(),
                            hadValue_ ? win32::widen(earlier_).c_str() : nullptr);
#else
    if (hadValue_)
        ::setenv(name_.c_str(), earlier_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
#endif
}

} // namespace qor::platform::test
