/*
 * Checks executablePath, utf8Arguments and startProcess from the outside by starting copies of the
 * sibling platform_check program. ChildProcess reads the child's output a line at a time. The
 * startProcess tests instead have the child write a report file, which waitForReport polls for and
 * parses into StartReport. Folders are made inside a TempFolder and carry blanks and non-ASCII
 * names.
 */
#include "child_process.h"
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisProgram) {
    const std::string path = executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(u8path(path).is_absolute()) << path;
    EXPECT_TRUE(fs::is_regular_file(u8path(path))) << path;
    // stem() drops any extension, so this holds for "platform_test" and "platform_test.exe" alike.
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
    // equivalent compares the files themselves, so a report that spells the path differently still
    // passes. It throws if the reported path does not exist.
    EXPECT_TRUE(fs::equivalent(u8path(*reported), copy)) << *reported;
    EXPECT_EQ(child.wait(), 0);
}

TEST(Utf8Arguments, ReachTheProgramAsTheyWereGiven) {
    // The empty argument must arrive and not vanish. Quotes, tabs and backslashes, including those
    // before a quote or at the end, must not be joined, split or lost.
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
    // platform_check prints each argument as "[ARG]", so an empty argument is still visible. A
    // nullopt afterwards shows that no extra argument arrived.
    for (const std::string& argument : arguments)
        EXPECT_EQ(child.readLine(), "[" + argument + "]");
    EXPECT_EQ(child.readLine(), std::nullopt);
    EXPECT_EQ(child.wait(), 0);
}

namespace {

// What a program started by startProcess reported (platform_check report), once it is there.
struct StartReport {
    std::string exe;
    std::string cwd;
    std::string line; // Windows only
    std::vector<std::string> arguments;
};

// Polls up to 600 times at 50 ms, about 30 seconds, for the file. platform_check renames its
// finished report into place, so once the file exists it is whole. Each line splits at its first
// blank: "arg -loader" gives key "arg" and value "-loader". Unknown keys are skipped.
std::optional<StartReport> waitForReport(const fs::path& file) {
    for (int i = 0; i < 600 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    StartReport report;
    std::string text;
    while (std::getline(in, text)) {
        const std::size_t blank = text.find(' ');
        const std::string key = text.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : text.substr(blank + 1);
        if (key == "exe")
            report.exe = value;
        else if (key == "cwd")
            report.cwd = value;
        else if (key == "line")
            report.line = value;
        else if (key == "arg")
            report.arguments.push_back(value);
    }
    return report;
}

} // namespace

// The client lives in a folder with blanks; a program at the path's first blank ("game" beside
// "game dir") must not be the one that starts.
TEST(StartProcess, TheNamedProgramStartsWithItsArgumentsInItsFolder) {
    TempFolder temp;
    const fs::path folder = temp.path() / u8path("game dir \xE9\x9D\x92\xE4\xBA\x91"); // 青云
    const fs::path work = temp.path() / u8path("work \xE5\xBF\x97");                   // 志
    fs::create_directories(folder);
    fs::create_directories(work);
    const fs::path program = folder / siblingProgram("platform_check").filename();
    fs::copy_file(siblingProgram("platform_check"), program);
    // This copy sits where splitting the program path at its first blank would lead. A start from
    // the wrong file would show up in report->exe.
    fs::copy_file(siblingProgram("platform_check"),
                  temp.path() / (kIsWindows ? "game.exe" : "game"));

    const fs::path reportFile = temp.path() / "report.txt";
    ProcessStart start;
    start.program = u8string(program);
    // "report" comes first, so platform_check takes the next argument as its report file and lists
    // only the three after it.
    start.arguments = {"report", u8string(reportFile), "-loader", "-res_task", "8"};
    // Unquoted on purpose: the program is named apart, so the blanks do no harm.
    start.commandLine =
        u8string(program) + " report " + u8string(reportFile) + " -loader -res_task 8";
    start.workingDir = u8string(work);
    const ProcessStartResult result = startProcess(start);
    ASSERT_TRUE(result.started()) << result.errorCode << " " << result.error;
    EXPECT_TRUE(result.runner.empty());

    const auto report = waitForReport(reportFile);
    ASSERT_TRUE(report);
    EXPECT_TRUE(fs::equivalent(u8path(report->exe), program)) << report->exe;
    EXPECT_TRUE(fs::equivalent(u8path(report->cwd), work)) << report->cwd;
    // On Windows the child's raw command line must equal start.commandLine exactly. Elsewhere the
    // check is the argument list that platform_check gives after the report file.
    if (kIsWindows)
        EXPECT_EQ(report->line, start.commandLine);
    else
        EXPECT_EQ(report->arguments, (std::vector<std::string>{"-loader", "-res_task", "8"}));
}

TEST(StartProcess, AMissingProgramOrFolderGivesTheSystemsCode) {
    TempFolder temp;
    ProcessStart missing;
    missing.program = u8string(temp.path() / "none.exe");
    ProcessStartResult result = startProcess(missing);
    EXPECT_EQ(result.failure, ProcessStartResult::Failure::System);
    EXPECT_EQ(result.errorCode, 2u); // ERROR_FILE_NOT_FOUND and ENOENT alike
    EXPECT_FALSE(result.error.empty());

    ProcessStart noFolder;
    noFolder.program = u8string(siblingProgram("platform_check"));
    noFolder.arguments = {"exe-path"};
    // The program exists but the working folder does not, so the folder alone must make the start
    // fail. Only a nonzero code is checked.
    noFolder.workingDir = u8string(temp.path() / "gone");
    result = startProcess(noFolder);
    EXPECT_EQ(result.failure, ProcessStartResult::Failure::System);
    EXPECT_NE(result.errorCode, 0u);
}

#ifndef _WIN32
// Outside Windows a Windows program runs through the runner the variable names, else wine on the
// PATH; without either the caller learns that no runner is there.
TEST(StartProcess, AWindowsProgramGoesThroughItsRunner) {
    TempFolder temp;
    const fs::path client = temp.path() / "GameClient.exe";
    // A few bytes starting "MZ" under a .exe name count as a Windows program, as the next line
    // checks. The file never runs, because the runner only receives it as an argument.
    std::ofstream(client, std::ios::binary) << "MZ\x90";
    EXPECT_TRUE(isWindowsProgram(u8string(client)));
    EXPECT_FALSE(isWindowsProgram(u8string(siblingProgram("platform_check"))));

    const fs::path reportFile = temp.path() / "runner report";
    const fs::path runner = temp.path() / "runner";
    // The script passes its own arguments on to platform_check report. The report therefore shows
    // exactly what startProcess gave the runner: the client's path first, then start.arguments.
    std::ofstream(runner) << "#!/bin/sh\nexec '" << siblingProgram("platform_check").string()
                          << "' report '" << reportFile.string() << "' \"$@\"\n";
    fs::permissions(runner, fs::perms::owner_all);

    ProcessStart start;
    start.program = u8string(client);
    start.arguments = {"Qor", "-lcdir"};
    {
        ScopedEnvironment named(kClientRunnerVariable, runner.string());
        const ProcessStartResult result = startProcess(start);
        ASSERT_TRUE(result.started()) << result.error;
        EXPECT_EQ(result.runner, runner.string());
        const auto report = waitForReport(reportFile);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->arguments, (std::vector<std::string>{client.string(), "Qor", "-lcdir"}));
    }
    {
        ScopedEnvironment unnamed(kClientRunnerVariable, "");
        // PATH names a folder that does not exist, so no wine can be found. The runner variable is
        // empty as well.
        ScopedEnvironment path("PATH", temp.path().string() + "/empty");
        const ProcessStartResult result = startProcess(start);
        EXPECT_EQ(result.failure, ProcessStartResult::Failure::NoRunner);
        EXPECT_NE(result.error.find("wine"), std::string::npos) << result.error;
    }
}
#endif
