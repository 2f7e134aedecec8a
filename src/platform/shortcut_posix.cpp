/*
 * Makes a launcher entry file on the user's desktop. desktopFolder takes XDG_DESKTOP_DIR from
 * user-dirs.dirs, else ~/Desktop. CreateShortCut checks the title, leaves any existing file of
 * that name alone, and creates the new file exclusively. It writes the escaped entry, adds owner
 * execute permission and, on GNOME or Unity, asks gio to mark it trusted. A failed write, chmod or
 * close removes the file.
 */
#include "shortcut.h"
#include "shortcut_detail.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qor::platform {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A string value of a desktop entry: backslash, line breaks, tabs and a leading blank escaped.
std::string entryString(const std::string& text) {
    // Only a leading blank becomes \s, so a value starting with one keeps it; e.g. " a\tb" is
    // written as \sa\tb.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

// The program as the one argument of an Exec key: in double quotes with ", `, $ and \ escaped,
// "%" doubled, then escaped as any string value.
std::string execArgument(const std::string& path) {
    // Example: /opt/a b/run$1%x becomes "/opt/a b/run\$1%%x" in quotes, and entryString then
    // doubles the added backslash, giving \\$ in the file.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return entryString(quoted);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // A bare name gives ".", a file right under the root gives "/", and /opt/q/run gives /opt/q.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string desktopEntry(const std::string& exeName, const std::string& title) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           entryString(title) + "\nComment=" + entryString(title) +
           "\nExec=" + execArgument(exeName) + "\nPath=" + entryString(folderOf(exeName)) +
           "\nTerminal=false\n";
}

bool gnomeDesktop() {
    // Upper-casing first lets values such as "gnome" or "ubuntu:GNOME" match.
    std::string desktops = environment("XDG_CURRENT_DESKTOP");
    for (char& c : desktops)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return desktops.find("GNOME") != std::string::npos ||
           desktops.find("UNITY") != std::string::npos;
}

// GNOME starts a launcher entry on the desktop only when its file manager trusts it. Best
// effort: gio may be missing or find no session; the shortcut stays either way.
void markTrusted(const std::string& path) {
    const char* args[] = {"gio",  "set",  "-t", "string", path.c_str(), "metadata::trusted",
                          "true", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so gio neither prints into the launcher's output
    // nor waits for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "gio", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    // It answers at once or not at all; never hold the launcher for it.
    for (int waited = 0; waited < 100; ++waited) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path; nothing when the file does not say.
std::string userDirsDesktop(const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // Example: XDG_DESKTOP_DIR="$HOME/Desk" loses its quotes, has backslash escapes undone,
        // then $HOME is replaced by the home folder.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::string path;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            path += value[i];
        }
        if (path.compare(0, 5, "$HOME") == 0)
            path = home + path.substr(5);
        // A value that is not absolute after expansion gives nothing, so the caller falls back to
        // ~/Desktop.
        if (path.empty() || path.front() != '/')
            return {};
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    return {};
}

} // namespace

std::string GetShellFolder(const std::string& name) {
    return name == "Desktop" ? desktopFolder() : std::string();
}

std::string desktopFolder() {
    const std::string home = environment("HOME");
    if (home.empty())
        return {};
    const std::string configured = userDirsDesktop(home);
    return configured.empty() ? home + "/Desktop" : configured;
}

ShortcutResult CreateShortCut(const std::string& exeName, const std::string& title) {
    ShortcutResult result;
    if (!detail::isFileTitle(title)) {
        result.error = "the title \"" + title + "\" cannot name a file";
        return result;
    }
    const std::string desktop = desktopFolder();
    if (desktop.empty()) {
        result.error = "there is no desktop folder";
        return result;
    }
    result.path = desktop + "/" + title + ".desktop";
    struct stat st {};
    // lstat rather than stat, so a dangling symbolic link of that name also counts as existing.
    if (::lstat(result.path.c_str(), &st) == 0) {
        result.kind = ShortcutResult::Kind::Exists;
        return result;
    }
    // Made new, never through a link someone placed there.
    const int fd = ::open(result.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    const std::string text = desktopEntry(exeName, title);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Desktops start only launcher entries their owner may execute, whatever the umask says.
    const bool executable = ::fstat(fd, &st) == 0 && ::fchmod(fd, st.st_mode | S_IXUSR) == 0;
    const bool closed = ::close(fd) == 0;
    // Removing the file keeps a later call from reporting a half-written entry as Exists.
    if (!written || !executable || !closed) {
        result.error = std::strerror(errno);
        ::unlink(result.path.c_str());
        return result;
    }
    if (gnomeDesktop())
        markTrusted(result.path);
    result.kind = ShortcutResult::Kind::Created;
    return result;
}

} // namespace qor::platform
