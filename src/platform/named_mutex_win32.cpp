#include "named_mutex.h"
#include "platform_names.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qor::platform {

NamedMutex::NamedMutex(const std::string& name) {
    const std::wstring wide = win32::widen(name);
    if (HANDLE existing = OpenMutexW(SYNCHRONIZE, FALSE, wide.c_str())) {
        CloseHandle(existing);
        alreadyExists_ = true;
        return;
    }
    HANDLE created = CreateMutexW(nullptr, FALSE, wide.c_str());
    const DWORD lastError = GetLastError();
    if (!created) {
        // Access denied: a launcher of another user or of higher rights holds the name.
        alreadyExists_ = lastError == ERROR_ALREADY_EXISTS || lastError == ERROR_ACCESS_DENIED;
        if (!alreadyExists_)
            error_ = win32::systemErrorText(lastError);
        return;
    }
    if (lastError == ERROR_ALREADY_EXISTS) {
        CloseHandle(created);
        alreadyExists_ = true;
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(created);
}

NamedMutex::~NamedMutex() {
    if (held())
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string instanceChannelName(const std::string& mutexName) {
    // Mutex names belong to the session, pipe names to the whole machine: the session number
    // keeps the launchers of two signed-in users from answering each other.
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return detail::safeObjectName(mutexName) + "-s" + std::to_string(session);
}

} // namespace qor::platform
