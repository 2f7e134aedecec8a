#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qor::platform {

std::string replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return {};
    return std::strerror(errno);
}

} // namespace qor::platform
