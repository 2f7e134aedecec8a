/*
 * Checks that outside Windows the colour depth reads 32 and is left unchanged, and that on Windows
 * fixColorDepth only runs when the display is already at 32 bits or under Wine. The display modes
 * are listed only on Windows.
 */
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qor::platform;
using namespace qor::platform::test;

TEST(Display, ColourDepthIsReadAndTrueColourIsLeftAlone) {
    const int bits = displayBitsPerPixel();
    if (!kIsWindows) {
        EXPECT_EQ(bits, 32);
        EXPECT_EQ(fixColorDepth().outcome, ColorDepthFix::Outcome::Unchanged);
        return;
    }
    EXPECT_TRUE(bits == 0 || bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 ||
                bits == 24 || bits == 32)
        << bits;
    // Switching would change a real screen, so below 32 bits this runs only under Wine.
    if (bits != 32 && !underWine())
        GTEST_SKIP() << "the display runs at " << bits
                     << " bits per pixel; switching it would change this PC's screen";
    const ColorDepthFix fix = fixColorDepth();
    if (bits == 32) {
        EXPECT_EQ(fix.outcome, ColorDepthFix::Outcome::Unchanged);
    } else if (fix.outcome == ColorDepthFix::Outcome::Switched) {
        EXPECT_EQ(displayBitsPerPixel(), 32);
    } else if (fix.outcome == ColorDepthFix::Outcome::Failed) {
        EXPECT_NE(fix.code, 0);
    }
}

TEST(Display, ModesAreListedOnWindowsOnly) {
    const std::vector<DisplayMode> modes = displayModes();
    if (!kIsWindows) {
        EXPECT_TRUE(modes.empty()); // the window side asks the screen
        return;
    }
    // Whatever the system (or Wine without a display) offers, every mode has a size.
    for (const DisplayMode& mode : modes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
    }
    // The count goes to the log, since its size depends on the machine.
    std::printf("%zu display modes\n", modes.size());
}
