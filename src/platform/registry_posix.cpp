/*
 * Keeps the registry's text values in an INI file under the user's configuration folder when not
 * on Windows. A read loads the whole file as lines, finds the first section matching the key and
 * then the first matching name inside it. A write checks key, name and value, changes the lines in
 * memory and writes them all to a temporary file that is renamed over the old one. Section and
 * value names are compared without regard to ASCII case.
 */
#include "registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qor::platform {

namespace {

std::string withoutLeadingBackslashes(const std::string& key) {
    const std::size_t start = key.find_first_not_of('\\');
    // Only leading backslashes are stripped: "\SOFTWARE\X" becomes "SOFTWARE\X", and the inner
    // separators stay, so the whole path is one section name.
    return start == std::string::npos ? std::string() : key.substr(start);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; other bytes, UTF-8 sequences included, must match
        // exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string configFolder() {
    // A relative XDG_CONFIG_HOME is ignored and ~/.config is taken; with no HOME either, the
    // folder is empty.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config" : std::string();
}

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    // A missing file yields no lines, which reads as an empty registry.
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // A line ending in "\r\n" loses its "\r", so a file edited with Windows line ends still
        // matches.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "[name]" gives name; other lines nothing.
bool sectionName(const std::string& line, std::string* name) {
    const std::string text = trimmed(line);
    // Trimming lets "  [Game]  " count as a section; the name inside is left untrimmed here, so
    // findSection trims it.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return false;
    *name = text.substr(1, text.size() - 2);
    return true;
}

// The line index of `name=` inside the section that starts after line `header`, or -1; `end`
// gets one past the section's last line.
long findValue(const std::vector<std::string>& lines, std::size_t header, const std::string& name,
               std::size_t* end) {
    long found = -1;
    std::size_t i = header + 1;
    // The scan stops at the next section header and goes on past the first match, so that end is
    // right for an insert.
    for (std::string ignored; i < lines.size() && !sectionName(lines[i], &ignored); ++i) {
        const std::size_t eq = lines[i].find('=');
        // Only the part before the first '=' is the name, trimmed: " Path42 = x" matches the name
        // "Path42".
        if (found < 0 && eq != std::string::npos &&
            sameIgnoringCase(trimmed(lines[i].substr(0, eq)), name))
            found = static_cast<long>(i);
    }
    *end = i;
    return found;
}

long findSection(const std::vector<std::string>& lines, const std::string& key) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        // The first matching section wins; a later duplicate is never read or written.
        if (sectionName(lines[i], &name) && sameIgnoringCase(trimmed(name), key))
            return static_cast<long>(i);
    }
    return -1;
}

bool makeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string registryStandInFile() {
    const std::string config = configFolder();
    return config.empty() ? std::string() : config + "/qorlauncher/registry.ini";
}

std::string readRegistryText(const std::string& key, const std::string& name) {
    const std::string file = registryStandInFile();
    if (file.empty())
        return {};
    const std::vector<std::string> lines = readLines(file);
    const long header = findSection(lines, withoutLeadingBackslashes(key));
    if (header < 0)
        return {};
    std::size_t end = 0;
    const long at = findValue(lines, static_cast<std::size_t>(header), name, &end);
    if (at < 0)
        return {};
    const std::string& line = lines[static_cast<std::size_t>(at)];
    // The value is everything after the first '=', untrimmed: "Path42 = C:/g" gives " C:/g".
    return line.substr(line.find('=') + 1);
}

bool writeRegistryText(const std::string& key, const std::string& name, const std::string& value) {
    const std::string section = withoutLeadingBackslashes(key);
    // A name with surrounding blanks could not be found again after trimming, an '=' would split
    // it, and brackets or line breaks could make the line read as a section header or as several
    // lines.
    if (section.empty() || name.empty() || name != trimmed(name) ||
        name.find_first_of("=[]\r\n") != std::string::npos ||
        section.find_first_of("[]\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string config = configFolder();
    // The two folders are made one at a time, since mkdir makes a single level.
    if (config.empty() || !makeFolder(config) || !makeFolder(config + "/qorlauncher"))
        return false;
    const std::string file = registryStandInFile();

    std::vector<std::string> lines = readLines(file);
    const std::string entry = name + "=" + value;
    const long header = findSection(lines, section);
    if (header < 0) {
        // An unknown section is appended at the end of the file with its one value.
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    } else {
        std::size_t end = 0;
        const long at = findValue(lines, static_cast<std::size_t>(header), name, &end);
        if (at >= 0) {
            lines[static_cast<std::size_t>(at)] = entry;
        } else {
            // After the section's last value, before blank lines that end it.
            std::size_t place = end;
            // For ["[A]", "x=1", "", "[B]"] with header 0, end is 3; the blank line moves place to
            // 2, so the new entry lands right after "x=1".
            while (place > static_cast<std::size_t>(header) + 1 &&
                   trimmed(lines[place - 1]).empty())
                --place;
            lines.insert(lines.begin() + static_cast<long>(place), entry);
        }
    }

    // A new file moved over the old one: a crash never leaves half a file.
    const std::string temporary = file + ".new." + std::to_string(::getpid());
    {
        // The temporary file carries this process's id, so two processes writing at once do not
        // share it, and it lies in the target's folder, which rename needs to replace the target
        // in one step.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        out.flush();
        // The flush and the stream's state catch write errors before the file may replace the old
        // one; a failed file is removed.
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    ::chmod(temporary.c_str(), 0600);
    // rename replaces an existing file in one step; the mode is set to 0600 before it so the file
    // takes its final name with those rights.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace qor::platform
