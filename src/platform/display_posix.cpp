#include "display.h"

namespace qor::platform {

// Outside Windows the current screen counts as true colour and nothing is switched.
int displayBitsPerPixel() {
    return 32;
}

ColorDepthFix fixColorDepth() {
    return {};
}

} // namespace qor::platform
