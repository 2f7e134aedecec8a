// The primary display's colour depth and modes.
#pragma once

#include <vector>

namespace qor::platform {

// Colour depth of the primary display in bits per pixel; 0 when it cannot be read. Outside
// Windows the current screen counts as true colour (32).
int displayBitsPerPixel();

struct ColorDepthFix {
    enum class Outcome { Unchanged, Switched, Failed };
    Outcome outcome = Outcome::Unchanged;
    long code = 0; // the system's return code when Failed
};

// Switches the primary display to 32 bits per pixel for this session when it runs at another
// depth (Windows; elsewhere nothing changes). Settings that cannot be read leave it Unchanged.
ColorDepthFix fixColorDepth();

struct DisplayMode {
    int width = 0;
    int height = 0;
};

// The modes the primary display offers, as the system lists them (mode 0, 1, ... until it reports
// no more), duplicates included. Windows: the display settings enumeration; elsewhere none: the
// window side asks the screen for its own mode.
std::vector<DisplayMode> displayModes();

} // namespace qor::platform
