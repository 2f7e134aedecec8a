#include "folders.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>

namespace qor::platform {

std::string userRuntimeDir() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return {};
    std::wstring dir(buffer, n);
    // GetTempPath ends in a separator; the folder of a plain "X:\" keeps it.
    if (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    // %TEMP% may name a folder that is gone.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir), error);
    if (!std::filesystem::is_directory(std::filesystem::path(dir), error))
        return {};
    return win32::narrow(dir);
}

} // namespace qor::platform
