#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

namespace {

// The user's folders in a folder of the test's own, so that no real key is made or read.
struct PrivateUser {
    explicit PrivateUser(const TempFolder& temp, const std::string& name = "user")
        : home(u8string(temp.path()) + "/" + name), homeSetting("HOME", home),
          dataSetting("XDG_DATA_HOME", "") {
        fs::create_directories(u8path(home));
    }
    std::string keyFile() const { return home + "/.local/share/qorlauncher/secret.key"; }

    std::string home;
    ScopedEnvironment homeSetting;
    ScopedEnvironment dataSetting;
};

} // namespace

TEST(Secret, ComesBackOnlyFromItsOwnUndamagedBytes) {
    TempFolder temp;
    const PrivateUser user(temp);
    const std::string secrets[] = {"",
                                   "p",
                                   "pass word 123",
                                   std::string("nul\0inside", 10),
                                   "\xE5\xAF\x86\xE7\xA0\x81 (Chinese)",
                                   std::string(5000, 'x')};
    for (const std::string& secret : secrets) {
        const SecretResult sealed = protectSecret(secret);
        ASSERT_TRUE(sealed.ok) << sealed.error;
        if (secret.size() > 4) {
            EXPECT_EQ(sealed.bytes.find(secret), std::string::npos);
        }
        const SecretResult back = unprotectSecret(sealed.bytes);
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.bytes, secret);
    }

    const SecretResult first = protectSecret("same");
    const SecretResult second = protectSecret("same");
    EXPECT_NE(first.bytes, second.bytes); // nothing to tell that two secrets are the same

    // A changed byte is noticed (every byte of ours; the system's own protection checks its
    // cipher text and signature at the end, not the key names and description of its header),
    // and so are cut bytes and bytes that were never protected.
    const std::size_t checked = kIsWindows ? 32 : first.bytes.size();
    ASSERT_GE(first.bytes.size(), checked);
    for (std::size_t i = first.bytes.size() - checked; i < first.bytes.size(); ++i) {
        std::string damaged = first.bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        EXPECT_FALSE(unprotectSecret(damaged).ok) << "byte " << i;
    }
    EXPECT_FALSE(unprotectSecret(first.bytes.substr(0, first.bytes.size() - 1)).ok);
    EXPECT_FALSE(unprotectSecret("").ok);
    EXPECT_FALSE(unprotectSecret("same").ok);
    EXPECT_FALSE(unprotectSecret(std::string(64, '\x01')).ok);
}

TEST(Secret, AnotherUserCannotUnprotectIt) {
    if (kIsWindows)
        GTEST_SKIP() << "the system ties the protection to the Windows account; a second account "
                        "cannot be made here";
    TempFolder temp;
    std::string sealed;
    {
        const PrivateUser first(temp, "first");
        const SecretResult result = protectSecret("only mine");
        ASSERT_TRUE(result.ok) << result.error;
        sealed = result.bytes;
    }
    const PrivateUser second(temp, "second");
    const SecretResult stranger = unprotectSecret(sealed);
    EXPECT_FALSE(stranger.ok);
    EXPECT_NE(stranger.error.find("no key"), std::string::npos) << stranger.error;
    EXPECT_FALSE(fs::exists(u8path(second.keyFile()))); // unprotecting never makes a key
    ASSERT_TRUE(protectSecret("theirs").ok);            // the second user's own key now
    EXPECT_FALSE(unprotectSecret(sealed).ok);
}

#ifndef _WIN32
TEST(Secret, TheKeyIsAFileOnlyTheUserCanReadAndOneOthersCanReadIsNotUsed) {
    TempFolder temp;
    const PrivateUser user(temp);
    const SecretResult sealed = protectSecret("secret");
    ASSERT_TRUE(sealed.ok) << sealed.error;
    struct stat st {};
    ASSERT_EQ(::stat(user.keyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    const std::string folder = user.home + "/.local/share/qorlauncher";
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(::chmod(user.keyFile().c_str(), 0644), 0);
    const SecretResult exposed = unprotectSecret(sealed.bytes);
    EXPECT_FALSE(exposed.ok);
    EXPECT_NE(exposed.error.find("only this user"), std::string::npos) << exposed.error;
    EXPECT_FALSE(protectSecret("secret").ok);

    // A damaged key file is not replaced behind the user's back either.
    ASSERT_EQ(::chmod(user.keyFile().c_str(), 0600), 0);
    std::ofstream(user.keyFile(), std::ios::trunc) << "short";
    EXPECT_FALSE(protectSecret("secret").ok);

    const ScopedEnvironment noHome("HOME", "");
    EXPECT_FALSE(protectSecret("secret").ok);
}
#endif
