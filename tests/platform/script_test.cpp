#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/resource.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

namespace {

std::string waitForFile(const fs::path& path) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (in && text.str().find('\n') != std::string::npos)
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// POSIX only: Windows has priority classes.
int currentNiceness() {
#ifdef _WIN32
    return 0;
#else
    return getpriority(PRIO_PROCESS, 0);
#endif
}

} // namespace

// The script runs on its own, from a folder with a blank and a Chinese name.
TEST(StartScript, RunsTheScriptDetachedAndTheLauncherItStartsAtNormalPriority) {
    TempFolder temp;
    const fs::path folder = temp.path() / u8path("\xE6\x9B\xB4\xE6\x96\xB0 tmp"); // 更新 tmp
    fs::create_directories(folder);
    const fs::path marker = folder / "marker.txt";
    fs::path script;
    {
        script = folder / (kIsWindows ? "replace.bat" : "replace.sh");
        std::ofstream out(script, std::ios::binary);
        // The batch file is read in the ANSI code page: it names the marker by its own folder.
        if (kIsWindows)
            out << "echo started>\"%~dp0marker.txt\"\r\n";
        else
            out << "nice >'" << u8string(marker) << ".part' && mv '" << u8string(marker)
                << ".part' '" << u8string(marker) << "'\n";
    }
    std::string error;
    ASSERT_TRUE(startScript(u8string(script), &error)) << error;
    const std::string text = waitForFile(marker);
    if (kIsWindows)
        EXPECT_EQ(text.substr(0, 7), "started") << text;
    else
        EXPECT_EQ(text, std::to_string(currentNiceness()) + "\n")
            << "a niceness the launcher it starts could never lower again";
    EXPECT_GT(currentProcessId(), 0);
}

// A launcher started at idle priority goes back to normal, so its client does not inherit it.
TEST(StartScript, TheLauncherPutsItselfBackAtNormalPriority) {
    std::string error;
#ifdef _WIN32
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS));
    EXPECT_TRUE(restoreNormalPriority(&error)) << error;
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
#else
    if (!restoreNormalPriority(&error))
        GTEST_SKIP() << "run at a lowered priority, which this user cannot raise: " << error;
    EXPECT_LE(currentNiceness(), 0);
#endif
}
