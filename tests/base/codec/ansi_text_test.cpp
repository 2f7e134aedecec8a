#include "codec/ansi_text.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(AnsiText, ChineseRoundTripsThroughTheCodePageAndStrangersAreReported) {
    const QString text = QStringLiteral("启动器 Launcher 123");
    bool lossless = false;
    const QByteArray ansi = toAnsi(text, &lossless);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(ansi.size(), 3 * 2 + 13); // two bytes per Chinese character
    EXPECT_EQ(fromAnsi(ansi), text);

    toAnsi(QStringLiteral("emoji \U0001F600"), &lossless);
    EXPECT_FALSE(lossless);
    // Damaged bytes decode to something, never crash.
    EXPECT_FALSE(fromAnsi(QByteArray("\xFF\xFF\x81", 3)).isNull());
}
