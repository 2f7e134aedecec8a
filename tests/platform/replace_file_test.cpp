/*
 * Checks that replaceFile moves a fresh file over a target, including when the target does not
 * exist yet. A failure must come back as a non-empty message and leave the target as it was.
 */
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qor::platform;
using namespace qor::platform::test;

namespace {

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST(ReplaceFile, TakesThePlaceOfTheTargetOrSaysWhyNot) {
    TempFolder temp;
    const std::filesystem::path folder = temp.path() / u8path("替换 folder");
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "target.dll";
    const std::filesystem::path fresh = folder / ".fresh";
    std::ofstream(target, std::ios::binary) << "old";
    std::ofstream(fresh, std::ios::binary) << "new";

    // An empty string means success. The fresh file is gone afterwards, so it was moved, not
    // copied.
    EXPECT_EQ(replaceFile(u8string(fresh), u8string(target)), "");
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    std::ofstream(fresh, std::ios::binary) << "newer";
    EXPECT_EQ(replaceFile(u8string(fresh), u8string(folder / "new.dll")), "") << "no target yet";
    EXPECT_EQ(contentOf(folder / "new.dll"), "newer");

    // A missing source must fail without touching the existing target.
    EXPECT_NE(replaceFile(u8string(folder / "missing"), u8string(target)), "");
    EXPECT_EQ(contentOf(target), "new") << "a failed move leaves the target";
}
