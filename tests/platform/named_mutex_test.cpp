#include "child_process.h"
#include "platform.h"
#include "platform_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace qor::platform;
using namespace qor::platform::test;

namespace {

const std::string kChinese = "_QOR_LOGIN_\xE4\xB8\xAD\xE6\x96\x87";  // 中文
const std::string kChinese2 = "_QOR_LOGIN_\xE4\xB8\xAD\xE5\x9B\xBD"; // 中国

// A mutex name of this test and this run only, so that runs side by side never meet.
std::string uniqueName(const std::string& stem) {
    return stem + "-" + std::to_string(processId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

} // namespace

TEST(NamedMutex, SecondHolderSeesTheFirstAndTheNameIsFreeAgainAfterwards) {
    const std::string name = uniqueName("_QOR_LOGIN_platform-test");
    {
        NamedMutex first(name);
        ASSERT_TRUE(first.held()) << first.error();
        NamedMutex second(name);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.alreadyExists());
        NamedMutex other(name + "-other");
        EXPECT_TRUE(other.held());
    }
    NamedMutex again(name);
    EXPECT_TRUE(again.held());
}

// Two launchers of one title, each a process of its own: the second sees the first, and once
// the first has ended the next start takes the name.
TEST(NamedMutex, TwoProcessesOfOneTitle) {
    const std::string name = uniqueName(kChinese);
    const auto program = siblingProgram("platform_check");
    ChildProcess first(program, {"mutex", name, "hold"});
    ASSERT_TRUE(first.started()) << u8string(program);
    ASSERT_EQ(first.readLine(), "held");

    ChildProcess second(program, {"mutex", name});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.readLine(), "exists");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_TRUE(NamedMutex(name).alreadyExists());
    EXPECT_TRUE(NamedMutex(uniqueName(kChinese2)).held()); // a title of its own is free

    first.closeInput();
    EXPECT_EQ(first.wait(), 0);
    ChildProcess third(program, {"mutex", name});
    EXPECT_EQ(third.readLine(), "held");
    EXPECT_EQ(third.wait(), 0);
}

TEST(NamedMutex, ALauncherThatWasKilledLeavesTheNameFree) {
    const std::string name = uniqueName("_QOR_LOGIN_killed");
    ChildProcess holder(siblingProgram("platform_check"), {"mutex", name, "hold"});
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.readLine(), "held");
    EXPECT_TRUE(NamedMutex(name).alreadyExists());
    holder.kill();
    EXPECT_NE(holder.wait(), -1);
    const NamedMutex next(name);
    EXPECT_TRUE(next.held()) << next.error();
}

TEST(InstanceChannelName, OnePerMutexNameAndUsableAsALocalSocketName) {
    const std::string channel = instanceChannelName(kChinese);
    EXPECT_EQ(instanceChannelName(kChinese), channel);
    EXPECT_NE(instanceChannelName(kChinese2), channel);
    if (kIsWindows) {
        // A pipe name: no separators, at most 256 characters with its \\.\pipe\ prefix.
        EXPECT_EQ(channel.find_first_of("\\/"), std::string::npos) << channel;
        EXPECT_LE(channel.size() + 9, 256u);
    } else {
        // A socket path in the user's own folder, within the 108 bytes of sun_path.
        EXPECT_EQ(channel.rfind(userRuntimeDir() + "/", 0), 0u) << channel;
        EXPECT_LT(channel.size(), 108u);
    }
}

TEST(SafeObjectName, KeepsDifferentNamesApartAndStaysPortable) {
    using detail::safeObjectName;
    EXPECT_NE(safeObjectName(kChinese), safeObjectName(kChinese2));
    EXPECT_NE(safeObjectName("a/b"), safeObjectName("a_b"));
    EXPECT_EQ(safeObjectName("x"), safeObjectName("x"));
    for (const std::string& name : {kChinese, std::string("a/b\\c:d"), std::string(300, 'x')}) {
        const std::string safe = safeObjectName(name);
        EXPECT_LE(safe.size(), 60u);
        EXPECT_EQ(safe.find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                  std::string::npos)
            << safe;
    }
}
