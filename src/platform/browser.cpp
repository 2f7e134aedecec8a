/*
 * Checks addresses before they reach a browser. isOpenableUrl accepts only http or https in any
 * letter case, then applies isOpenableAddress. isOpenableAddress checks the scheme's shape and
 * requires every character to be printable ASCII outside a fixed set of delimiters.
 */
#include "browser.h"

#include <cstring>

namespace qor::platform {

bool isOpenableUrl(const std::string& url) {
    const auto startsWith = [&url](const char* scheme) {
        const std::size_t n = std::strlen(scheme);
        if (url.size() <= n)
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != scheme[i])
                return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://"))
        return false;
    return isOpenableAddress(url);
}

bool isOpenableAddress(const std::string& address) {
    const std::size_t colon = address.find(':');
    // colon < 2 refuses one-letter schemes, so "C:\x" is not an address; the last test refuses
    // nothing after the colon.
    if (colon == std::string::npos || colon < 2 || colon + 1 >= address.size())
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The first character must be a letter; later ones may also be digits, "+", "-" or ".".
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || std::strchr("\"<>\\^`{|}", c))
            return false;
    }
    return true;
}

} // namespace qor::platform
