// Putting a finished file in the place of another in one step, so that the target is always
// either the old file or the new one, never missing or half written.
//
// Windows: MoveFileExW, replacing an existing target. Elsewhere: rename().
#pragma once

#include <string>

namespace qor::platform {

// Moves `from` (on the same volume) to `to`, replacing what is there. Empty on success,
// otherwise the system's reason.
std::string replaceFile(const std::string& from, const std::string& to);

// Waits until what was written to the file is on the disk. Empty on success, otherwise the
// system's reason.
std::string syncFile(const std::string& path);

} // namespace qor::platform
