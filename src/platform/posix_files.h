// POSIX only: the user's own folders and files, made so that nobody else can read them.
#pragma once

#ifdef _WIN32
#error "posix_files.h is for the POSIX implementations only"
#endif

#include <string>

namespace qor::platform::posix {

// Makes the folder (mode 0700) when it is missing; an existing one is left as it is. True when a
// folder is there.
bool makeFolder(const std::string& path);

// Makes the folder with mode 0700, or narrows an existing folder of the user's to 0700. False
// when it cannot be made, is no folder (a link included) or belongs to somebody else.
bool makePrivateFolder(const std::string& path);

// The environment variable's folder when it names an absolute one, else `underHome` under the
// user's home folder. Empty when neither is set.
std::string userBaseFolderPath(const char* variable, const std::string& underHome);
// The same folder, made with the missing folders on the way (mode 0700); empty when it cannot
// be.
std::string userBaseFolder(const char* variable, const std::string& underHome);

} // namespace qor::platform::posix
