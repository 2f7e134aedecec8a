/*
 * Makes a .lnk shortcut on the desktop through the shell link COM object. CreateShortCut holds a
 * COM apartment for its whole run. It first looks for an existing shortcut in the desktop named by
 * the Shell Folders registry value, else the shell's desktop directory. Only then does it save a
 * new link into the special folder. ComRef releases each interface on every return.
 */
#include "shortcut.h"
#include "shortcut_detail.h"
#include "win32_com.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

namespace qor::platform {

namespace {

std::string hresultText(const char* what, HRESULT result) {
    // The HRESULT is passed as an error code, so the system's message text for it is used.
    return std::string(what) + ": " + win32::systemErrorText(static_cast<unsigned long>(result));
}

std::wstring folderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    // Either separator counts; a path with none gives an empty working directory.
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

std::string GetShellFolder(const std::string& name) {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const std::wstring value = win32::widen(name);
    DWORD size = 0;
    // The first call only asks for the size in bytes; less than one wide character means no usable
    // text.
    if (RegGetValueW(HKEY_CURRENT_USER, key, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return {};
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, value.c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    // The text is cut at the first zero, so the stored terminator does not end up in the result.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return win32::narrow(text);
}

std::string desktopFolder() {
    wchar_t path[MAX_PATH];
    if (FAILED(
            SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return win32::narrow(path);
}

ShortcutResult CreateShortCut(const std::string& exeName, const std::string& title) {
    ShortcutResult result;
    if (!detail::isFileTitle(title)) {
        result.error = "the title \"" + title + "\" cannot name a file";
        return result;
    }
    const win32::ComApartment apartment;
    // The shell's registry value names the desktop that is looked at; the special folder the
    // one that is written to. They agree unless the registry value is missing.
    std::string looked = GetShellFolder("Desktop");
    const std::string desktop = desktopFolder();
    if (looked.empty())
        looked = desktop;
    // Existence is tested in the folder the user sees, and the result then carries that folder's
    // path even when a new shortcut would go elsewhere.
    if (!looked.empty() && fileExists(win32::widen(looked + "\\" + title + ".lnk"))) {
        result.kind = ShortcutResult::Kind::Exists;
        result.path = looked + "\\" + title + ".lnk";
        return result;
    }
    if (desktop.empty()) {
        result.error = "there is no desktop folder";
        return result;
    }
    result.path = desktop + "\\" + title + ".lnk";

    win32::ComRef<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.outVoid());
    if (FAILED(hr)) {
        result.error = hresultText("cannot create the shell link object", hr);
        return result;
    }
    const std::wstring exe = win32::widen(exeName);
    const std::wstring description = win32::widen(title);
    link->SetPath(exe.c_str());
    link->SetWorkingDirectory(folderOf(exe).c_str());
    link->SetDescription(description.c_str());
    link->SetIconLocation(exe.c_str(), 0);
    win32::ComRef<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, file.outVoid());
    if (SUCCEEDED(hr))
        hr = file->Save(win32::widen(result.path).c_str(), TRUE);
    if (FAILED(hr)) {
        result.error = hresultText("cannot save the shortcut", hr);
        return result;
    }
    result.kind = ShortcutResult::Kind::Created;
    return result;
}

} // namespace qor::platform
