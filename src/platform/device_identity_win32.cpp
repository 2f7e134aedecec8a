#include "device_identity.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include <nb30.h>

namespace qor::platform {

TCPUID readCpuIdLeaf1() {
    // Only the calling thread is held, and its earlier affinity is put back, so the rest of
    // the launcher keeps every processor. A thread may be held to any processor of the process
    // mask, whatever its own mask says: processor 0 when the mask has it, else its lowest.
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) || !processMask)
        return detail::executeCpuIdLeaf1();
    const DWORD_PTR first = processMask & (~processMask + 1);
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
    if (!rtlGetVersion || rtlGetVersion(&info) != 0)
        return windowsVersionText(VER_PLATFORM_WIN32_NT, 0, 0, std::string());
    return windowsVersionText(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                              win32::narrow(info.szCSDVersion));
}

} // namespace qor::platform
