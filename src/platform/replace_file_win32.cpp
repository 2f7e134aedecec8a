/*
 * Replaces and flushes files on Windows, converting paths from UTF-8 and returning the system's
 * error text on failure.
 */
#include "replace_file.h"

#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qor::platform {

std::string replaceFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of copying.
    if (MoveFileExW(win32::widen(from).c_str(), win32::widen(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return {};
    return win32::systemErrorText(GetLastError());
}

std::string syncFile(const std::string& path) {
    // Flushing needs a handle that may write; the others keep writing meanwhile.
    const HANDLE file = CreateFileW(win32::widen(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return win32::systemErrorText(GetLastError());
    const bool flushed = FlushFileBuffers(file);
    // The error is taken before CloseHandle, which could overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(file);
    return flushed ? std::string() : win32::systemErrorText(error);
}

} // namespace qor::platform
