// Text values the launcher keeps per user under a registry key, such as the game directory
// (value "Path<appid>" under "SOFTWARE\VeltoClient\ExePath").
//
// Windows: the registry. Values are written under HKEY_CURRENT_USER (no administrator rights
// needed) and read there first, then under HKEY_LOCAL_MACHINE, where launchers of earlier
// versions wrote them (its 32-bit view, which such 32-bit programs saw, then the native one).
// Elsewhere: an INI file in the user's configuration folder ("qorlauncher/registry.ini" under
// $XDG_CONFIG_HOME, else ~/.config), one section per key, names compared without regard to
// ASCII case, UTF-8.
//
// `key` is a path of key names separated by backslashes; leading backslashes are ignored.
#pragma once

#include <string>

namespace qor::platform {

// The value as stored; empty when the key or the value is missing or is no text.
std::string readRegistryText(const std::string& key, const std::string& name);

// Creates the key when missing; false when it could not be opened or created, or the value not
// written (a value with a line break cannot be kept outside Windows and is refused there).
bool writeRegistryText(const std::string& key, const std::string& name, const std::string& value);

// Outside Windows: the INI file that stands in for the registry. Empty on Windows, or when
// there is no configuration folder.
std::string registryStandInFile();

} // namespace qor::platform
