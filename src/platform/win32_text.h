// Windows only: UTF-8 <-> UTF-16 for the wide API, and the system's error texts.
#pragma once

#ifndef _WIN32
#error "win32_text.h is for the Windows implementations only"
#endif

#include <string>

namespace qor::platform::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
// The system's text for an error code (GetLastError, HRESULT), without the trailing line break.
std::string systemErrorText(unsigned long code);

} // namespace qor::platform::win32
