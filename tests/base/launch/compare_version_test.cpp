/*
 * Checks CompareVersion against a table of version pairs: equal, larger and smaller parts, numeric
 * rather than text order, differing part counts, non-numeric parts, empty strings, leading zeros
 * and spaces.
 */
#include "launch/compare_version.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(CompareVersion, Table) {
    const struct {
        const char* a;
        const char* b;
        // The expected result is 0, 1 or -1, or -2 when one version has more parts but the shared
        // parts are equal, whichever side is longer.
        int result;
    } cases[] = {
        {"1.0.2.3", "1.0.2.3", 0},
        {"1.0.3", "1.0.2", 1},
        {"1.0.2", "1.0.10", -1},
        {"2.0", "10.0", -1},
        {"1.0.2", "1.0.2.0", -2},
        {"1.0.2.0", "1.0.2", -2},
        {"1.0 beta", "1.0.1", -1},
        {"1.x", "1.0", -1},
        {"1.x", "1.-1", 0},
        {"", "", 0},
        {"", "1", -1},
        {"01.2", "1.2", 0},
        {"1..2", "1.0.2", -1},
        {" 1.2 ", "1.2", 0},
        {"1.2", "1  2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersion(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.result)
            << '"' << c.a << "\" vs \"" << c.b << '"';
}
