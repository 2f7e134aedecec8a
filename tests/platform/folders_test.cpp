#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_text.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

namespace {

void expectUsableOwnFolder(const std::string& dir) {
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    EXPECT_NE(dir.back(), '\\');
    ASSERT_TRUE(fs::is_directory(u8path(dir))) << dir;
    const fs::path probe = u8path(dir) / "qor-probe";
    std::ofstream(probe) << "x";
    EXPECT_TRUE(fs::exists(probe)) << dir;
    fs::remove(probe);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    EXPECT_EQ(st.st_uid, ::getuid());
#endif
}

#ifdef _WIN32
// The folder's short form ("LONGTE~1"), or the name itself where there is none.
std::string shortPathOf(const std::string& path) {
    const std::wstring wide = win32::widen(path);
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetShortPathNameW(wide.c_str(), buffer, MAX_PATH + 1);
    return n == 0 || n > MAX_PATH ? path : win32::narrow(std::wstring(buffer, n));
}
#endif

} // namespace

TEST(UserRuntimeDir, IsAFolderOfTheUsersOwnWithoutTrailingSeparator) {
    expectUsableOwnFolder(userRuntimeDir());
}

// The folder follows the user's settings, is made when it is missing, and may carry Chinese
// characters.
TEST(UserRuntimeDir, FollowsTheUsersSettingsAndIsMadeWhenMissing) {
    TempFolder temp;
    const std::string root = u8string(temp.path()) + "/\xE4\xB8\xAD\xE6\x96\x87 folder"; // 中文
#ifdef _WIN32
    const std::string tmp = u8string(u8path(root + "/temp").make_preferred());
    const ScopedEnvironment setting("TMP", tmp + "\\");
    EXPECT_EQ(userRuntimeDir(), tmp);
    expectUsableOwnFolder(tmp);
#else
    fs::create_directories(u8path(root + "/run"));
    {
        const ScopedEnvironment setting("XDG_RUNTIME_DIR", root + "/run");
        EXPECT_EQ(userRuntimeDir(), root + "/run/qorlauncher");
        expectUsableOwnFolder(root + "/run/qorlauncher");
    }
    const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", "");
    const ScopedEnvironment home("HOME", root + "/home");
    fs::create_directories(u8path(root + "/home"));
    EXPECT_EQ(userRuntimeDir(), root + "/home/.cache/qorlauncher");
    expectUsableOwnFolder(root + "/home/.cache/qorlauncher");
#endif
}

// The settings folder lasts (no runtime folder) and, outside Windows, only its user can enter it.
TEST(SettingsFolder, IsTheLongTemporaryFolderOrAPrivateConfigurationFolder) {
    TempFolder temp;
    const std::string root = u8string(temp.path()) + "/\xE4\xB8\xAD\xE6\x96\x87 folder"; // 中文
#ifdef _WIN32
    // Two settings of %TMP% for the same folder, one in the short form where the system has one.
    const std::string tmp = u8string(u8path(root + "/Long Temporary Folder").make_preferred());
    fs::create_directories(u8path(tmp));
    {
        const ScopedEnvironment setting("TMP", tmp + "\\");
        EXPECT_EQ(settingsFolder(), tmp);
        expectUsableOwnFolder(settingsFolder());
    }
    const std::string shortForm = shortPathOf(tmp);
    if (shortForm == tmp)
        GTEST_SKIP() << "this file system gives no short names";
    const ScopedEnvironment setting("TMP", shortForm);
    EXPECT_EQ(settingsFolder(), tmp);
#else
    fs::create_directories(u8path(root + "/config"));
    {
        const ScopedEnvironment setting("XDG_CONFIG_HOME", root + "/config");
        EXPECT_EQ(settingsFolder(), root + "/config/qorlauncher");
        expectUsableOwnFolder(settingsFolder());
    }
    const ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/config");
    const ScopedEnvironment home("HOME", root + "/home");
    // A folder of ours that others could enter is narrowed.
    fs::create_directories(u8path(root + "/home/.config/qorlauncher"));
    ASSERT_EQ(::chmod((root + "/home/.config/qorlauncher").c_str(), 0755), 0);
    EXPECT_EQ(settingsFolder(), root + "/home/.config/qorlauncher");
    expectUsableOwnFolder(settingsFolder());
    const ScopedEnvironment noHome("HOME", "");
    EXPECT_EQ(settingsFolder(), "");
#endif
}
