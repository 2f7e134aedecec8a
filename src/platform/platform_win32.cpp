/*
 * Gathers the Windows side of the platform layer in one unit, with file-local helpers for UTF-8
 * conversion, system error text, and scoped COM references and strings. The public functions widen
 * their UTF-8 arguments and call the Win32, NetBIOS or COM interfaces, then narrow the results
 * back. Apart from the handle a mutex object owns, nothing is kept between calls.
 */
#include "device_identity.h"
#include "platform.h"
#include "platform_names.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>

#include <nb30.h>
#include <netfw.h>
#include <objbase.h>
#include <oleauto.h>

namespace platform {

namespace {

// Two passes: the first measures the wide length and the second fills a string of exactly that
// size; empty input returns early.
std::wstring widen(const std::string& text) {
    if (text.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Same two-pass scheme the other way; the explicit length keeps any terminating zero out of the
// result.
std::string narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// FormatMessageW allocates the buffer itself, and a code with no message falls back to "error
// <code>". The line breaks that system messages end with are trimmed before conversion.
std::string systemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return narrow(text);
}

// Releases a COM interface when it goes out of scope.
template <class T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

struct Bstr {
    BSTR value;
    // The wide copy only has to live through SysAllocString, which copies it into a BSTR that is
    // freed with the object.
    explicit Bstr(const std::string& text) : value(SysAllocString(widen(text).c_str())) {}
    ~Bstr() { SysFreeString(value); }
};

} // namespace

std::string executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    // The buffer doubles until GetModuleFileNameW returns fewer characters than it holds, since a
    // full buffer means the path was cut. For a 300-character path, 260 is filled, then 520 fits
    // and the string is cut to 300.
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string userRuntimeDir() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // The path keeps the trailing separator GetTempPathW ends it with; a zero return gives an
    // empty string.
    return n ? narrow(std::wstring(buffer, n)) : std::string();
}

NamedMutex::NamedMutex(const std::string& name) {
    const std::wstring wide = widen(name);
    // A mutex of this name that can be opened means another launcher is running; the handle was
    // needed only to learn that.
    if (HANDLE existing = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, wide.c_str())) {
        CloseHandle(existing);
        alreadyExists_ = true;
        return;
    }
    HANDLE created = CreateMutexW(nullptr, FALSE, wide.c_str());
    const DWORD lastError = GetLastError();
    if (!created) {
        // Access denied counts as existing: a mutex of the name is there, but these rights cannot
        // open it.
        alreadyExists_ = lastError == ERROR_ALREADY_EXISTS || lastError == ERROR_ACCESS_DENIED;
        if (!alreadyExists_)
            error_ = systemErrorText(lastError);
        return;
    }
    // A mutex made by another process between the open and the create comes back with
    // ERROR_ALREADY_EXISTS; it is closed so that only the first holder keeps it.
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

// The channel is named by the derived safe name alone, with no folder or session part.
std::string instanceChannelName(const std::string& mutexName) {
    return detail::safeObjectName(mutexName);
}

int displayBitsPerPixel() {
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return 0;
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    DeleteDC(dc);
    return bits;
}

ColorDepthFix fixColorDepth() {
    std::wstring primary;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
            primary = device.DeviceName;
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof device;
    }

    DEVMODEW mode{};
    mode.dmSize = sizeof mode; // 220 bytes
    mode.dmDriverExtra = 0;
    // Settings that cannot be read give Unchanged, and a display already at 32 bits is left alone.
    if (!EnumDisplaySettingsW(primary.empty() ? nullptr : primary.c_str(), ENUM_CURRENT_SETTINGS,
                              &mode))
        return {};
    if (mode.dmBitsPerPel == 32)
        return {};
    mode.dmBitsPerPel = 32;
    // Only the bit count changes; resolution and refresh come from the current mode.
    const LONG result = ChangeDisplaySettingsW(&mode, 0);
    if (result != DISP_CHANGE_SUCCESSFUL)
        return {ColorDepthFix::Outcome::Failed, result};
    return {ColorDepthFix::Outcome::Switched, 0};
}

void addFirewallException(const std::string& name, const std::string& imageFileName) {
    // COM is shut down only when this call's initialisation succeeded, which includes S_FALSE for
    // a thread that was already initialised. A thread in another apartment mode fails it and is
    // left as it was.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        CLSID managerClass{}, applicationClass{};
        ComRef<INetFwMgr> manager;
        ComRef<INetFwAuthorizedApplication> application;
        ComRef<INetFwPolicy> policy;
        ComRef<INetFwProfile> profile;
        ComRef<INetFwAuthorizedApplications> applications;
        const Bstr image(imageFileName), title(name);
        // Every failure is swallowed: without the objects or the rights nothing is registered.
        const bool ok =
            SUCCEEDED(CLSIDFromProgID(L"HNetCfg.FwMgr", &managerClass)) &&
            SUCCEEDED(CLSIDFromProgID(L"HNetCfg.FwAuthorizedApplication", &applicationClass)) &&
            SUCCEEDED(CoCreateInstance(managerClass, nullptr, CLSCTX_INPROC_SERVER,
                                       __uuidof(INetFwMgr),
                                       reinterpret_cast<void**>(manager.out()))) &&
            SUCCEEDED(CoCreateInstance(applicationClass, nullptr, CLSCTX_INPROC_SERVER,
                                       __uuidof(INetFwAuthorizedApplication),
                                       reinterpret_cast<void**>(application.out()))) &&
            SUCCEEDED(application->put_ProcessImageFileName(image.value)) &&
            SUCCEEDED(application->put_Name(title.value)) &&
            SUCCEEDED(application->put_Scope(NET_FW_SCOPE_ALL)) &&
            SUCCEEDED(application->put_IpVersion(NET_FW_IP_VERSION_ANY)) &&
            SUCCEEDED(application->put_Enabled(VARIANT_TRUE)) &&
            SUCCEEDED(manager->get_LocalPolicy(policy.out())) &&
            SUCCEEDED(policy->get_CurrentProfile(profile.out())) &&
            SUCCEEDED(profile->get_AuthorizedApplications(applications.out()));
        if (ok) {
            // Removing the image's entry first keeps one entry per program; the results of Remove
            // and Add are not checked.
            applications->Remove(image.value);
            applications->Add(application.p);
        }
    }
    if (SUCCEEDED(init))
        CoUninitialize();
}

TCPUID readCpuIdLeaf1() {
    // Only the calling thread is held, and its earlier affinity is put back, so the rest of
    // the launcher keeps every processor.
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) || !processMask)
        return detail::executeCpuIdLeaf1();
    // x & (~x + 1) keeps only the lowest set bit: a process mask of 0b1100 gives 0b0100, the
    // lowest processor the process may use.
    const DWORD_PTR first = processMask & (~processMask + 1);
    // SetThreadAffinityMask returns the earlier mask, or 0 on failure, so 0 also means there is
    // nothing to restore.
    const DWORD_PTR earlier = SetThreadAffinityMask(GetCurrentThread(), first);
    if (earlier)
        Sleep(0); // let the scheduler move the thread before the instruction runs
    const TCPUID registers = detail::executeCpuIdLeaf1();
    if (earlier)
        SetThreadAffinityMask(GetCurrentThread(), earlier);
    return registers;
}

bool readFirstAdapterAddress(std::array<std::uint8_t, 6>& address) {
    NCB block;
    LANA_ENUM adapters;
    ZeroMemory(&block, sizeof block);
    ZeroMemory(&adapters, sizeof adapters);
    block.ncb_command = NCBENUM;
    block.ncb_buffer = reinterpret_cast<PUCHAR>(&adapters);
    block.ncb_length = sizeof adapters;
    if (Netbios(&block) != NRC_GOODRET || adapters.length == 0)
        return false;

    ZeroMemory(&block, sizeof block);
    block.ncb_command = NCBRESET;
    block.ncb_lana_num = adapters.lana[0];
    if (Netbios(&block) != NRC_GOODRET)
        return false;

    ADAPTER_STATUS status;
    ZeroMemory(&block, sizeof block);
    ZeroMemory(&status, sizeof status);
    block.ncb_command = NCBASTAT;
    block.ncb_lana_num = adapters.lana[0];
    // A call name of "*" asks for the local adapter's own status, which carries its six-byte
    // hardware address.
    block.ncb_callname[0] = '*';
    block.ncb_buffer = reinterpret_cast<PUCHAR>(&status);
    block.ncb_length = sizeof status;
    if (Netbios(&block) != NRC_GOODRET)
        return false;
    std::memcpy(address.data(), status.adapter_address, address.size());
    return true;
}

std::string readSystemVersionText() {
    // The true version (10.0 on Windows 10 and 11), as a manifest that declares Windows 10
    // would give it; GetVersionEx would report 6.2 to an executable without one.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
                                           GetProcAddress(ntdll, "RtlGetVersion")))
                                     : nullptr;
    // When ntdll lacks RtlGetVersion or the call fails, the text is built from version 0.0 with no
    // service-pack text.
    if (!rtlGetVersion || rtlGetVersion(&info) != 0)
        return windowsVersionText(VER_PLATFORM_WIN32_NT, 0, 0, std::string());
    return windowsVersionText(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                              narrow(info.szCSDVersion));
}

} // namespace platform
