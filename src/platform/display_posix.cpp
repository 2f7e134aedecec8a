#include "display.h"

namespace qor::platform {

// Outside Windows the current screen counts as true colour and nothing is switched.
int displayBitsPerPixel() {
    return 32;
}

ColorDepthFix fixColorDepth() {
    return {};
}

// There is no system-wide list of modes to ask here; the window side knows the screen.
std::vector<DisplayMode> displayModes() {
    return {};
}

} // namespace qor::platform
