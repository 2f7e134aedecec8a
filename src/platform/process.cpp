/*
 * Tells Windows executables from other files by their first two bytes; a missing or one-byte file
 * fails the read and counts as no Windows program.
 */
#include "process.h"

#include <filesystem>
#include <fstream>

namespace qor::platform {

bool isWindowsProgram(const std::string& path) {
#ifdef _WIN32
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
#else
    std::ifstream file(path, std::ios::binary);
#endif
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

} // namespace qor::platform
