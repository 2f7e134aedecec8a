/*
 * Windows display queries and the depth switch. The depth is read from a device context for the
 * whole display. The switch finds the primary device by walking the display devices and rewrites
 * only the bit count of that device's current settings. The mode list walks the settings of the
 * current display by index, and no call keeps state for another.
 */
#include "display.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace qor::platform {

int displayBitsPerPixel() {
    HDC dc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!dc)
        return 0;
    // GetDeviceCaps gives the bits per pixel of that context, and the context is deleted before
    // the value is returned.
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    DeleteDC(dc);
    return bits;
}

ColorDepthFix fixColorDepth() {
    // The last device flagged primary; without one the empty name addresses the current display.
    std::wstring primary;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
            primary = device.DeviceName;
        // Each device record is cleared and its size set again before the next index, so no field
        // of the previous device carries over.
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof device;
    }

    DEVMODEW mode{};
    mode.dmSize = sizeof mode; // 220 bytes
    mode.dmDriverExtra = 0;
    if (!EnumDisplaySettingsW(primary.empty() ? nullptr : primary.c_str(), ENUM_CURRENT_SETTINGS,
                              &mode))
        return {};
    if (mode.dmBitsPerPel == 32)
        return {};
    mode.dmBitsPerPel = 32;
    // Flags 0 apply the new depth for this session only, without storing it, and keep the
    // resolution and refresh of the current mode.
    const LONG result = ChangeDisplaySettingsW(&mode, 0);
    if (result != DISP_CHANGE_SUCCESSFUL)
        return {ColorDepthFix::Outcome::Failed, result};
    return {ColorDepthFix::Outcome::Switched, 0};
}

std::vector<DisplayMode> displayModes() {
    std::vector<DisplayMode> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    // A driver that never says "no more" still ends the list.
    for (DWORD i = 0; i < 100000 && EnumDisplaySettingsW(nullptr, i, &mode); ++i) {
        modes.push_back({static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight)});
        mode = DEVMODEW{};
        mode.dmSize = sizeof mode;
    }
    return modes;
}

} // namespace qor::platform
