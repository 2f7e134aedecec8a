#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace qor::platform;

TEST(CodePage, GbkHoldsChineseAndSaysWhatItCannotHold) {
    bool lossless = false;
    // "启动器 1": two bytes per Chinese character.
    const std::optional<std::string> gbk =
        utf8ToCodePage(936, "\xE5\x90\xAF\xE5\x8A\xA8\xE5\x99\xA8 1", &lossless);
    ASSERT_TRUE(gbk);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(*gbk, "\xC6\xF4\xB6\xAF\xC6\xF7 1");
    EXPECT_EQ(codePageToUtf8(936, *gbk), "\xE5\x90\xAF\xE5\x8A\xA8\xE5\x99\xA8 1");

    // An emoji and Hangul are beyond GBK; the rest of the text still converts.
    const std::optional<std::string> lossy = utf8ToCodePage(936,
                                                            "a\xF0\x9F\x98\x80"
                                                            "b\xED\x95\x9C",
                                                            &lossless);
    ASSERT_TRUE(lossy);
    EXPECT_FALSE(lossless);
    EXPECT_EQ(lossy->front(), 'a');
    EXPECT_NE(lossy->find('b'), std::string::npos);

    // GB18030 holds every character (Wine has no GB18030).
    if (!qor::platform::test::underWine()) {
        EXPECT_TRUE(utf8ToCodePage(54936, "a\xF0\x9F\x98\x80", &lossless));
        EXPECT_TRUE(lossless);
    }
}

TEST(CodePage, DamagedBytesAndUnknownCodePages) {
    // A lead byte without its trail byte becomes a replacement character, never a crash.
    const std::optional<std::string> text = codePageToUtf8(936, "a\x81");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->front(), 'a');
    EXPECT_EQ(codePageToUtf8(936, ""), "");
    EXPECT_FALSE(utf8ToCodePage(12345, "a"));
    EXPECT_FALSE(codePageToUtf8(12345, "a"));
}
