// The desktop shortcut to the launcher, and the folders it is made in.
#pragma once

#include <string>

namespace qor::platform {

struct ShortcutResult {
    enum class Kind {
        Created,
        Exists, // a shortcut of that name was there and is left as it is
        Failed,
    };
    Kind kind = Kind::Failed;
    std::string path;  // the shortcut file
    std::string error; // why it failed
};

// Windows: the text value `name` under the current user's
// "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" key; empty when the key or
// the value is missing. Elsewhere "Desktop" gives desktopFolder() and other names empty text.
std::string GetShellFolder(const std::string& name);

// The user's desktop folder without a trailing separator. Windows: the shell's desktop
// directory; elsewhere XDG_DESKTOP_DIR of the user's user-dirs.dirs, else ~/Desktop. Empty when
// there is none.
std::string desktopFolder();

// A shortcut named `title` on the desktop that starts `exeName` in the program's folder, made
// only when none of that name is there (an existing one is left alone, whatever it points to).
// Windows: "Title.lnk" through the shell link object (description the title, icon the program's
// first); elsewhere "Title.desktop", a launcher entry marked executable and, on a GNOME desktop,
// trusted through gio. A title that is empty, "." or "..", or holds a path separator, names no
// file and fails.
ShortcutResult CreateShortCut(const std::string& exeName, const std::string& title);

} // namespace qor::platform
