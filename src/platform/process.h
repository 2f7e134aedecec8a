// The running program: where it is and what it was given.
#pragma once

#include <string>
#include <vector>

namespace qor::platform {

// Full path of the running executable; empty when the system cannot tell.
std::string executablePath();

// The program's arguments in UTF-8, the program name first. Windows hands main() its arguments
// in the ANSI code page, which cannot hold every character, so there they are read again from
// the wide command line.
std::vector<std::string> utf8Arguments(int argc, char** argv);

} // namespace qor::platform
