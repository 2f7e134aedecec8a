#include "folders.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>

namespace qor::platform {

namespace {

// The user's temporary folder, made when %TEMP% names one that is gone; empty when there is none.
std::wstring temporaryFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return {};
    std::wstring dir(buffer, n);
    // GetTempPath ends in a separator; the folder of a plain "X:\" keeps it.
    if (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir), error);
    if (!std::filesystem::is_directory(std::filesystem::path(dir), error))
        return {};
    return dir;
}

} // namespace

std::string userRuntimeDir() {
    return win32::narrow(temporaryFolder());
}

std::string settingsFolder() {
    const std::wstring dir = temporaryFolder();
    if (dir.empty())
        return {};
    // %TEMP% often holds the short form of the user's folder ("ADMINI~1").
    const DWORD n = GetLongPathNameW(dir.c_str(), nullptr, 0);
    if (n == 0)
        return win32::narrow(dir);
    std::wstring longForm(n, L'\0');
    const DWORD written = GetLongPathNameW(dir.c_str(), longForm.data(), n);
    if (written == 0 || written >= n)
        return win32::narrow(dir);
    longForm.resize(written);
    return win32::narrow(longForm);
}

} // namespace qor::platform
