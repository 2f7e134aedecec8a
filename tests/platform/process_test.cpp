#include "child_process.h"
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisProgram) {
    const std::string path = executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(u8path(path).is_absolute()) << path;
    EXPECT_TRUE(fs::is_regular_file(u8path(path))) << path;
    EXPECT_EQ(u8path(path).stem(), "platform_test");
}

// Players' folders often carry Chinese names and blanks.
TEST(ExecutablePath, FromAFolderWithAChineseNameAndABlank) {
    TempFolder temp;
    const fs::path folder =
        temp.path() / u8path("\xE9\x9D\x92\xE4\xBA\x91 \xE5\xBF\x97"); // 青云 志
    fs::create_directories(folder);
    const fs::path copy = folder / siblingProgram("platform_check").filename();
    fs::copy_file(siblingProgram("platform_check"), copy);

    ChildProcess child(copy, {"exe-path"});
    ASSERT_TRUE(child.started());
    const auto reported = child.readLine();
    ASSERT_TRUE(reported);
    EXPECT_TRUE(fs::equivalent(u8path(*reported), copy)) << *reported;
    EXPECT_EQ(child.wait(), 0);
}

TEST(Utf8Arguments, ReachTheProgramAsTheyWereGiven) {
    const std::vector<std::string> arguments = {
        "\xE4\xB8\xAD\xE6\x96\x87", // 中文
        "with blank",
        "",
        "tab\there",
        "a\"quote",
        "trailing\\",
        "back\\\\\"slash",
        "plain",
    };
    std::vector<std::string> command = {"args"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess child(siblingProgram("platform_check"), command);
    ASSERT_TRUE(child.started());
    for (const std::string& argument : arguments)
        EXPECT_EQ(child.readLine(), "[" + argument + "]");
    EXPECT_EQ(child.readLine(), std::nullopt);
    EXPECT_EQ(child.wait(), 0);
}
