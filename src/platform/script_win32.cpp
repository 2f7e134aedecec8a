/*
 * Windows side of the script helpers. It reports this process's id and puts this process back to
 * the normal priority class. It starts a file given by path as a hidden, windowless process at
 * idle priority, which the caller neither waits for nor keeps a handle to.
 */
#include "script.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qor::platform {

long currentProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool restoreNormalPriority(std::string* error) {
    if (SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS))
        return true;
    if (error)
        *error = win32::systemErrorText(GetLastError());
    return false;
}

bool startScript(const std::string& path, std::string* error) {
    // The path is quoted: a temporary folder may hold blanks.
    std::wstring commandLine = L"\"" + win32::widen(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        IDLE_PRIORITY_CLASS | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        if (error)
            *error = win32::systemErrorText(GetLastError());
        return false;
    }
    // Both handles are closed at once, so the started process runs on its own and success means
    // only that it was created.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace qor::platform
