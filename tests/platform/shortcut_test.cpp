/*
 * Checks CreateShortCut, desktopFolder and GetShellFolder on both systems. On Linux the tests set
 * HOME, XDG_CONFIG_HOME, PATH and XDG_CURRENT_DESKTOP for their duration and read back the
 * .desktop file that is written. On Windows, ScopedDesktop points both registry Desktop values at
 * a temp folder, and readLink opens the resulting .lnk through COM to compare its target, working
 * folder, description and icon.
 */
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "win32_text.h"
#else
#include <sys/stat.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

namespace {

const std::string kChineseTitle = "\xE9\x9D\x92\xE4\xBA\x91\xE5\xBF\x97"; // 青云志

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

#ifdef _WIN32
const wchar_t* const kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t* const kUserShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// RRF_NOEXPAND keeps unexpanded text such as environment references, so the destructor can write
// back what was read. Any failure, including a value too long for 1024 characters, gives an empty
// string.
std::wstring readValue(const wchar_t* key) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Desktop",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return {};
    return buffer;
}

void writeValue(const wchar_t* key, const std::wstring& value) {
    // The size is in bytes and counts the closing null: "C:\d" is 4 characters, so 5 × 2 = 10
    // bytes. Errors are ignored.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Desktop", REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// The desktop moved to a folder of the test while the object lives.
class ScopedDesktop {
public:
    // Both old values are read in the initialisers, before the body overwrites them.
    explicit ScopedDesktop(const fs::path& folder)
        : shell_(readValue(kShellFolders)), user_(readValue(kUserShellFolders)) {
        writeValue(kShellFolders, folder.wstring());
        writeValue(kUserShellFolders, folder.wstring());
    }
    ~ScopedDesktop() {
        writeValue(kShellFolders, shell_);
        writeValue(kUserShellFolders, user_);
    }

private:
    std::wstring shell_;
    std::wstring user_;
};

struct LinkFacts {
    std::string path;
    std::string workingDirectory;
    std::string description;
    std::string icon;
    // The -1 stays when GetIconLocation fails, so a failed read cannot match the expected index 0.
    int iconIndex = -1;
};

LinkFacts readLink(const fs::path& file) {
    LinkFacts facts;
    // COM must be initialised on this thread before CoCreateInstance. CoUninitialize at the end
    // runs whichever step failed.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
            SUCCEEDED(persist->Load(file.wstring().c_str(), STGM_READ))) {
            // The target through its item list: Wine keeps the path text only in the ANSI code
            // page, the item list in full.
            wchar_t text[MAX_PATH];
            PIDLIST_ABSOLUTE items = nullptr;
            // A failed step leaves its field empty, so the test's comparisons catch it.
            // CoTaskMemFree accepts the null left by a failed GetIDList.
            if (SUCCEEDED(link->GetIDList(&items)) && items && SHGetPathFromIDListW(items, text))
                facts.path = win32::narrow(text);
            CoTaskMemFree(items);
            if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH)))
                facts.workingDirectory = win32::narrow(text);
            if (SUCCEEDED(link->GetDescription(text, MAX_PATH)))
                facts.description = win32::narrow(text);
            if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &facts.iconIndex)))
                facts.icon = win32::narrow(text);
        }
        // persist can be set even when Load failed, so it is released apart from the Load result.
        if (persist)
            persist->Release();
        link->Release();
    }
    CoUninitialize();
    return facts;
}
#endif

} // namespace

TEST(Shortcut, TitlesThatNameNoFileFail) {
    // Each title is empty, a dot name or contains a separator. The required error text shows that
    // the title, not the missing launcher, caused the failure.
    for (const std::string title : {"", ".", "..", "a/b", "a\\b", "../up"}) {
        const ShortcutResult result = CreateShortCut("/no/such/launcher", title);
        EXPECT_EQ(result.kind, ShortcutResult::Kind::Failed) << title;
        EXPECT_NE(result.error.find("cannot name a file"), std::string::npos) << result.error;
    }
}

#ifndef _WIN32
// The desktop folder follows the user's user-dirs.dirs, and the shortcut is a launcher entry
// that starts the program in its folder, made once.
TEST(Shortcut, DesktopEntryInTheUsersDesktopFolder) {
    TempFolder temp;
    const std::string root = u8string(temp.path());
    const ScopedEnvironment home("HOME", root + "/home");
    const ScopedEnvironment config("XDG_CONFIG_HOME", root + "/config");
    // An empty session name keeps the GNOME marking, tested below, out of this test.
    const ScopedEnvironment session("XDG_CURRENT_DESKTOP", "");
    fs::create_directories(temp.path() / "home");
    // Without user-dirs.dirs the desktop falls back to $HOME/Desktop. "Personal" has no such
    // fallback.
    EXPECT_EQ(desktopFolder(), root + "/home/Desktop");
    EXPECT_EQ(GetShellFolder("Desktop"), root + "/home/Desktop");
    EXPECT_EQ(GetShellFolder("Personal"), "");

    // 桌面, as a Chinese system names it.
    const std::string desktop = root + "/home/\xE6\xA1\x8C\xE9\x9D\xA2";
    fs::create_directories(temp.path() / "config");
    std::ofstream(temp.path() / "config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
        << "XDG_DESKTOP_DIR=\"$HOME/\xE6\xA1\x8C\xE9\x9D\xA2/\"\n";
    EXPECT_EQ(desktopFolder(), desktop);
    EXPECT_EQ(CreateShortCut("/games/x/launcher", "t").kind, ShortcutResult::Kind::Failed)
        << "no such folder yet";
    fs::create_directories(u8path(desktop));

    // The path holds a blank, '%', double quotes and '$', and each of these needs escaping in
    // Exec.
    const std::string exe = root + "/game dir/100% \"$pure\"/launcher";
    const ShortcutResult made = CreateShortCut(exe, kChineseTitle);
    ASSERT_EQ(made.kind, ShortcutResult::Kind::Created) << made.error;
    EXPECT_EQ(made.path, desktop + "/" + kChineseTitle + ".desktop");
    // Exec quotes the whole path and doubles '%' to "%%". Each '"' and '$' gets a backslash that
    // is itself doubled, giving \\" and \\$ in the file. Path keeps the folder unescaped.
    EXPECT_EQ(readText(u8path(made.path)),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + kChineseTitle +
                  "\nComment=" + kChineseTitle + "\nExec=\"" + root +
                  "/game dir/100%% \\\\\"\\\\$pure\\\\\"/launcher\"\nPath=" + root +
                  "/game dir/100% \"$pure\"\nTerminal=false\n");
    struct stat st {};
    ASSERT_EQ(::stat(made.path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    // An entry of that name stays as it is, whatever it points to.
    std::ofstream(u8path(made.path)) << "someone else's";
    // A different target under the same title reports Exists, and the file already there is kept
    // unchanged.
    const ShortcutResult again = CreateShortCut("/elsewhere/launcher", kChineseTitle);
    EXPECT_EQ(again.kind, ShortcutResult::Kind::Exists);
    EXPECT_EQ(readText(u8path(made.path)), "someone else's");
}

// On a GNOME desktop the entry is marked trusted through gio (here a stand-in that records its
// arguments).
TEST(Shortcut, MarkedTrustedOnAGnomeDesktop) {
    TempFolder temp;
    const std::string root = u8string(temp.path());
    fs::create_directories(temp.path() / "home/Desktop");
    fs::create_directories(temp.path() / "bin");
    const std::string record = root + "/gio-arguments";
    {
        std::ofstream gio(temp.path() / "bin/gio");
        // The script writes each argument on its own line to record, so the check below sees the
        // exact gio arguments.
        gio << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << "'\n";
    }
    fs::permissions(temp.path() / "bin/gio", fs::perms::owner_all);
    const ScopedEnvironment home("HOME", root + "/home");
    const ScopedEnvironment config("XDG_CONFIG_HOME", root + "/config");
    const ScopedEnvironment path("PATH", root + "/bin");
    // GNOME is only one entry of this colon-separated list, and that is enough for the entry to be
    // marked trusted.
    const ScopedEnvironment session("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");

    const ShortcutResult made = CreateShortCut("/games/launcher", "Qor");
    ASSERT_EQ(made.kind, ShortcutResult::Kind::Created) << made.error;
    EXPECT_EQ(readText(record), "set\n-t\nstring\n" + made.path + "\nmetadata::trusted\ntrue\n");
}
#endif

TEST(Shortcut, ShellFoldersOfTheCurrentUser) {
    if (!kIsWindows)
        GTEST_SKIP() << "the Shell Folders registry key exists on Windows only";
    EXPECT_FALSE(GetShellFolder("Desktop").empty());
    EXPECT_EQ(GetShellFolder("No Such Qor Folder"), "");
    EXPECT_FALSE(desktopFolder().empty());
}

TEST(Shortcut, ShellLinkOnTheDesktop) {
    if (!kIsWindows)
        GTEST_SKIP() << "shell links exist on Windows only (the desktop entry is tested above)";
    if (!underWine())
        GTEST_SKIP() << "would move this PC's desktop folder for a moment; runs under Wine only";
#ifdef _WIN32
    TempFolder temp;
    const fs::path desktop = temp.path() / u8path("\xE6\xA1\x8C\xE9\x9D\xA2"); // 桌面
    fs::create_directories(desktop);
    const ScopedDesktop moved(desktop);
    // Comparing as paths ignores how the separators are spelt.
    ASSERT_EQ(u8path(desktopFolder()), desktop);

    // The launcher copy in the game directory is there when its shortcut is made.
    const fs::path game = temp.path() / u8path("game dir/" + kChineseTitle);
    fs::create_directories(game);
    // A two-byte file is enough, since the link is only created and read back, never started.
    std::ofstream(game / "QorLogin.exe") << "MZ";
    // make_preferred turns '/' into '\', so exe matches the backslash path the link reports.
    const std::string exe = u8string((game / "QorLogin.exe").make_preferred());
    const ShortcutResult made = CreateShortCut(exe, kChineseTitle);
    ASSERT_EQ(made.kind, ShortcutResult::Kind::Created) << made.error;
    const fs::path file = desktop / u8path(kChineseTitle + ".lnk");
    EXPECT_EQ(u8path(made.path), file);
    ASSERT_TRUE(fs::exists(file));
    const LinkFacts facts = readLink(file);
    EXPECT_EQ(facts.path, exe);
    EXPECT_EQ(facts.workingDirectory, u8string(fs::path(game).make_preferred()));
    EXPECT_EQ(facts.description, kChineseTitle);
    EXPECT_EQ(facts.icon, exe);
    EXPECT_EQ(facts.iconIndex, 0);

    // A shortcut of that name stays as it is, whatever it points to.
    const std::string before = readText(file);
    const ShortcutResult again = CreateShortCut("C:\\elsewhere\\other.exe", kChineseTitle);
    EXPECT_EQ(again.kind, ShortcutResult::Kind::Exists);
    // The whole .lnk file must be byte for byte unchanged, not only its target.
    EXPECT_EQ(readText(file), before);
#endif
}
