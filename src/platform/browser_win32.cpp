/*
 * Opens an address on Windows by passing it, after the shared character checks, to the shell's
 * "open" verb; openUrl adds the http/https rule in front of openAddress.
 */
#include "browser.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

namespace qor::platform {

bool openUrl(const std::string& url) {
    return isOpenableUrl(url) && openAddress(url);
}

bool openAddress(const std::string& url) {
    if (!isOpenableAddress(url))
        return false;
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", win32::widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace qor::platform
