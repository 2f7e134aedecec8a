#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_text.h"
#else
#include <sys/stat.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

namespace {

const std::string kChinesePath = "D:\\\xE6\xB8\xB8\xE6\x88\x8F\\VeltoClient1234\\"; // D:\游戏\...

// A key of this test run: the user's real keys are never touched.
class ScopedKey {
public:
    ScopedKey() : key_("SOFTWARE\\QorPlatformTest\\Run" + std::to_string(processId())) {}
    ~ScopedKey() {
#ifdef _WIN32
        RegDeleteTreeW(HKEY_CURRENT_USER, win32::widen(key_).c_str());
        for (const REGSAM view : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)})
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, win32::widen(key_).c_str(), view, 0);
#endif
    }
    const std::string& key() const {
        return key_;
    }

private:
    std::string key_;
#ifndef _WIN32
    // The stand-in file lives in a configuration folder of the test.
    TempFolder temp_;
    ScopedEnvironment config_{"XDG_CONFIG_HOME", u8string(temp_.path()) + "/config"};
#endif
};

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(Registry, ValuesRoundTripAndMissingOnesAreEmpty) {
    const ScopedKey scoped;
    const std::string& key = scoped.key();
    EXPECT_EQ(readRegistryText(key, "Path1234"), "");
    ASSERT_TRUE(writeRegistryText(key, "Path1234", kChinesePath));
    EXPECT_EQ(readRegistryText(key, "Path1234"), kChinesePath);
    // Names and keys without regard to case; a leading backslash changes nothing.
    EXPECT_EQ(readRegistryText("\\" + key, "path1234"), kChinesePath);
    EXPECT_EQ(readRegistryText(key, "Path12345"), "");
    EXPECT_EQ(readRegistryText(key + "\\Other", "Path1234"), "");

    // A second value and a second key keep the first; writing again replaces.
    ASSERT_TRUE(writeRegistryText(key, "Path77", "  /games/x/  "));
    ASSERT_TRUE(writeRegistryText(key + "\\Other", "Path1234", "other"));
    ASSERT_TRUE(writeRegistryText(key, "PATH1234", "E:\\new\\"));
    EXPECT_EQ(readRegistryText(key, "Path1234"), "E:\\new\\");
    EXPECT_EQ(readRegistryText(key, "Path77"), "  /games/x/  "); // stored as given
    EXPECT_EQ(readRegistryText(key + "\\Other", "Path1234"), "other");
    ASSERT_TRUE(writeRegistryText(key, "Empty", ""));
    EXPECT_EQ(readRegistryText(key, "Empty"), "");
    EXPECT_FALSE(writeRegistryText("\\", "Path1", "x")) << "no key";
}

#ifndef _WIN32
// The stand-in is an INI file of the user's own in the configuration folder; lines the launcher
// did not write stay.
TEST(Registry, StandInIsAnIniFileOfTheUsersOwn) {
    TempFolder temp;
    const std::string config = u8string(temp.path()) + "/config";
    const ScopedEnvironment setting("XDG_CONFIG_HOME", config);
    EXPECT_EQ(registryStandInFile(), config + "/qorlauncher/registry.ini");
    fs::create_directories(u8path(config + "/qorlauncher"));
    std::ofstream(u8path(registryStandInFile()))
        << "; kept\r\n[software\\veltoclient\\exepath]\r\nPath1=/a/\r\n\r\n[Other]\r\nx=1\r\n";
    EXPECT_EQ(readRegistryText("\\SOFTWARE\\VeltoClient\\ExePath", "PATH1"), "/a/");
    ASSERT_TRUE(writeRegistryText("SOFTWARE\\VeltoClient\\ExePath", "Path2", "/b/"));
    EXPECT_EQ(readText(u8path(registryStandInFile())),
              "; kept\n[software\\veltoclient\\exepath]\nPath1=/a/\nPath2=/b/\n\n[Other]\nx=1\n");
    struct stat st {};
    ASSERT_EQ(::stat(registryStandInFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // What an INI line cannot hold is refused, and the file stays as it was.
    const std::string before = readText(u8path(registryStandInFile()));
    EXPECT_FALSE(writeRegistryText("SOFTWARE\\VeltoClient\\ExePath", "Path3", "/a\nPath1=/evil/"));
    EXPECT_FALSE(writeRegistryText("SOFTWARE\\VeltoClient\\ExePath", "Pa=th", "/x/"));
    EXPECT_FALSE(writeRegistryText("SOFTWARE]\n[x", "Path3", "/x/"));
    EXPECT_EQ(readText(u8path(registryStandInFile())), before);

    // Without a configuration folder there is nothing to read or write.
    const ScopedEnvironment noConfig("XDG_CONFIG_HOME", "");
    const ScopedEnvironment noHome("HOME", "");
    EXPECT_EQ(registryStandInFile(), "");
    EXPECT_FALSE(writeRegistryText("SOFTWARE\\VeltoClient\\ExePath", "Path1", "/c/"));
    EXPECT_EQ(readRegistryText("SOFTWARE\\VeltoClient\\ExePath", "Path1"), "");
}
#endif

// Launchers of earlier versions wrote the value for the whole machine; it is read when the
// user has none of their own, and the user's own value wins.
TEST(Registry, MachineValueIsReadWhenTheUserHasNone) {
#ifndef _WIN32
    GTEST_SKIP() << "only Windows has a machine-wide registry";
#else
    if (!underWine())
        GTEST_SKIP() << "writes the machine's registry: run under Wine only";
    const ScopedKey scoped;
    const std::wstring key = win32::widen(scoped.key());
    const std::wstring value = win32::widen(kChinesePath);
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Path1234", REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    EXPECT_EQ(readRegistryText(scoped.key(), "Path1234"), kChinesePath);
    ASSERT_TRUE(writeRegistryText(scoped.key(), "Path1234", "C:\\own\\"));
    EXPECT_EQ(readRegistryText(scoped.key(), "Path1234"), "C:\\own\\");
#endif
}
