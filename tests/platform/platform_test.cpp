/*
 * Checks two parts of the platform layer. A NamedMutex is exclusive per name and releases the name
 * when its holder is destroyed. safeObjectName turns any text into a short, portable name that
 * still tells different inputs apart.
 */
#include "platform.h"
#include "platform_names.h"

#include <gtest/gtest.h>

TEST(NamedMutex, SecondHolderSeesTheFirstAndTheNameIsFreeAgainAfterwards) {
    const std::string name = "_QOR_LOGIN_platform-test-" +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    {
        platform::NamedMutex first(name);
        ASSERT_TRUE(first.held()) << first.error();
        platform::NamedMutex second(name);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.alreadyExists());
        // A different name is independent of the first: it is held even while first holds name.
        platform::NamedMutex other(name + "-other");
        EXPECT_TRUE(other.held());
    }
    // Leaving the block destroyed first, second and other, so again can take the name only if
    // destruction released it.
    platform::NamedMutex again(name);
    EXPECT_TRUE(again.held());
}

TEST(SafeObjectName, KeepsDifferentNamesApartAndStaysPortable) {
    using platform::detail::safeObjectName;
    const std::string chinese = "_QOR_LOGIN_\xE4\xB8\xAD\xE6\x96\x87";  // 中文
    const std::string chinese2 = "_QOR_LOGIN_\xE4\xB8\xAD\xE5\x9B\xBD"; // 中国
    EXPECT_NE(safeObjectName(chinese), safeObjectName(chinese2));
    // Swapping '/' for '_' alone would make these two results equal, and the test requires them
    // distinct.
    EXPECT_NE(safeObjectName("a/b"), safeObjectName("a_b"));
    EXPECT_EQ(safeObjectName("x"), safeObjectName("x"));
    // The three cases are multibyte UTF-8, path separators with a colon, and 300 characters. Each
    // must come out as at most 60 ASCII letters, digits, '_' or '-'.
    for (const std::string& name : {chinese, std::string("a/b\\c:d"), std::string(300, 'x')}) {
        const std::string safe = safeObjectName(name);
        EXPECT_LE(safe.size(), 60u);
        EXPECT_EQ(safe.find_first_not_of(
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
                  std::string::npos)
            << safe;
    }
}
