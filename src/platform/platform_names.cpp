/*
 * Derives a file, socket and pipe name from any mutex name. Up to 32 characters are kept, with
 * everything but ASCII letters, digits, '_' and '-' turned into '_', including every non-ASCII
 * byte. A 64-bit hash of all the bytes follows as 16 hex digits.
 */
#include "platform_names.h"

#include <cstdint>
#include <cstdio>

namespace qor::platform::detail {

std::string safeObjectName(const std::string& name) {
    constexpr std::size_t kReadablePart = 32;
    std::string readable;
    for (unsigned char c : name) {
        if (readable.size() == kReadablePart)
            break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        // For "My App!" the readable part becomes "My_App_".
        readable += plain ? static_cast<char>(c) : '_';
    }
    // FNV-1a over the full name: stable across builds and systems.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "qor" + readable + "-" + hex;
}

} // namespace qor::platform::detail
