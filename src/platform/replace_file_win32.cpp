#include "replace_file.h"

#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qor::platform {

std::string replaceFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(win32::widen(from).c_str(), win32::widen(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return {};
    return win32::systemErrorText(GetLastError());
}

} // namespace qor::platform
