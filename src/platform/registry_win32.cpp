/*
 * Reads and writes launcher text values in the Windows registry. A read tries the user's hive
 * first and then the machine hive, in its 32-bit view and then its native one, taking the first
 * non-empty text; a write goes only to the user's hive, as REG_SZ. Names and values are converted
 * between UTF-8 and UTF-16 on the way.
 */
#include "registry.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qor::platform {

namespace {

std::wstring keyPath(const std::string& key) {
    const std::size_t start = key.find_first_not_of('\\');
    // Only leading backslashes go; the inner ones are the registry's own key separators.
    return start == std::string::npos ? std::wstring() : win32::widen(key.substr(start));
}

// The text value, or nothing when the key or value is missing or holds no text.
bool readText(HKEY root, REGSAM view, const std::wstring& key, const std::wstring& name,
              std::string* value) {
    HKEY opened = nullptr;
    // view adds a WOW64 flag for the machine hive; 0 keeps the default view.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    DWORD type = 0;
    // The first query has no buffer and only learns the type and the size in bytes.
    LSTATUS status = RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size);
    std::wstring text;
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
        // One extra character leaves room for a text stored without its terminating zero: "abc"
        // stored with it gives a size of 8, a buffer of 5 characters, 8 bytes read, 4 characters
        // kept and then "abc".
        text.resize(size / sizeof(wchar_t) + 1);
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = RegQueryValueExW(opened, name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE*>(text.data()), &bytes);
        // A failed second query, such as a value that grew in between, leaves the text empty, and
        // the status reports it.
        text.resize(status == ERROR_SUCCESS ? bytes / sizeof(wchar_t) : 0);
        // Stored texts may or may not carry their terminating zero.
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
    }
    RegCloseKey(opened);
    // A value of another type, such as a number, counts as missing.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    *value = win32::narrow(text);
    return true;
}

} // namespace

std::string registryStandInFile() {
    return {};
}

std::string readRegistryText(const std::string& key, const std::string& name) {
    const std::wstring path = keyPath(key);
    const std::wstring value = win32::widen(name);
    std::string text;
    // An empty text at one place does not hide a non-empty one at the next.
    if (readText(HKEY_CURRENT_USER, 0, path, value, &text) && !text.empty())
        return text;
    for (const REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)})
        if (readText(HKEY_LOCAL_MACHINE, view, path, value, &text) && !text.empty())
            return text;
    return {};
}

bool writeRegistryText(const std::string& key, const std::string& name, const std::string& value) {
    const std::wstring path = keyPath(key);
    // An empty key path is refused before the registry is touched.
    if (path.empty())
        return false;
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = win32::widen(value);
    // The size counts the terminating zero: "C:\G" is 4 characters and 10 bytes.
    const LSTATUS status = RegSetValueExW(opened, win32::widen(name).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    return status == ERROR_SUCCESS;
}

} // namespace qor::platform
