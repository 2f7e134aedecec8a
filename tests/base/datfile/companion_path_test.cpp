#include "datfile/dat_layout.h"

#include <gtest/gtest.h>

using namespace qor::dat;

TEST(CompanionPath, ExeBecomesDatInTheFileNameOnly) {
    struct Case {
        const char* exe;
        PathRules rules;
        const char* dat;
    };
    const Case cases[] = {
        {R"(C:\Games\Launcher.exe)", PathRules::Windows, R"(C:\Games\Launcher.dat)"},
        // A folder whose name holds "exe" keeps its name.
        {R"(C:\exeGames\My.exe\Launcher.exe)", PathRules::Windows,
         R"(C:\exeGames\My.exe\Launcher.dat)"},
        {"C:/exe/Launcher.exe", PathRules::Windows, "C:/exe/Launcher.dat"},
        // Every "exe" of the name, case-sensitive.
        {R"(D:\a\exeLauncher.exe)", PathRules::Windows, R"(D:\a\datLauncher.dat)"},
        // No lower-case "exe": the file is its own companion on Windows.
        {R"(D:\a\LAUNCHER.EXE)", PathRules::Windows, R"(D:\a\LAUNCHER.EXE)"},
        {"/opt/qor/qorlauncher", PathRules::Posix, "/opt/qor/qorlauncher.dat"},
        {"/opt/exe/qorlauncher", PathRules::Posix, "/opt/exe/qorlauncher.dat"},
        {"/opt/exe/launcher.exe", PathRules::Posix, "/opt/exe/launcher.dat"},
        // A backslash is an ordinary character of a POSIX file name.
        {R"(/opt/exe/a\exe-tool)", PathRules::Posix, R"(/opt/exe/a\dat-tool)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(companionPath(QString::fromUtf8(c.exe), c.rules), QString::fromUtf8(c.dat))
            << c.exe;
}
