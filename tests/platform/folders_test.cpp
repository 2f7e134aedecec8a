#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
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
