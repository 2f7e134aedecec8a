// The primary display's colour depth.
#pragma once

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

} // namespace qor::platform
