/*
 * Calls addFirewallException under Wine only, with a real name, empty strings and a missing
 * program, expecting no error to escape and the thread's COM state to stay as it was.
 */
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <objbase.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;

TEST(Firewall, AnExceptionIsAskedForAndEveryErrorSwallowed) {
    if (!kIsWindows)
        GTEST_SKIP() << "no per-program firewall exceptions outside Windows: nothing to register";
    if (!underWine())
        GTEST_SKIP() << "would add this test program to this PC's firewall; runs under Wine only";
#ifdef _WIN32
    // A thread already in the multi-threaded apartment stays there.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    addFirewallException("QorLogin platform test", executablePath());
    addFirewallException("", "");
    addFirewallException("\xE4\xB8\xAD\xE6\x96\x87", "C:\\no such folder\\x.exe");
    // S_FALSE shows the apartment is still set up, so the calls did not uninitialise it; the two
    // CoUninitialize calls balance the two successful initialisations.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    // And a thread outside COM is left outside.
    addFirewallException("QorLogin platform test", executablePath());
    // S_OK shows the call left no COM initialisation behind on a thread that had none.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();
#endif
}
