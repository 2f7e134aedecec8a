#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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

} // namespace

// The script runs on its own, from a folder with a blank and a Chinese name.
TEST(StartScript, RunsTheScriptDetachedAtLowPriority) {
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
        EXPECT_EQ(text, "19\n") << "idle priority";
    EXPECT_GT(currentProcessId(), 0);
}
