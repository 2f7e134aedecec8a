// Opening a web page in the user's browser (the topic "browser").
#pragma once

#include <string>

namespace qor::platform {

// True for an address this layer opens: "http://" or "https://" (either case) followed by at
// least one character, and nothing but printable ASCII without blanks, quotation marks, "<",
// ">", "\", "^", "`", "{", "|", "}" (what an encoded address never holds, and what could leave
// the argument of the browser's command line).
bool isOpenableUrl(const std::string& url);

// Hands the address to the system's default handler without waiting for it: Windows through
// the shell's "open" verb (shown normally), elsewhere through xdg-open. False when the address
// is refused (isOpenableUrl) or the handler could not be started.
bool openUrl(const std::string& url);

// True for an address of any scheme ("mailto:", an application's own) that keeps to the same
// characters as isOpenableUrl: a scheme of two or more letters, digits, "+", "-", "." (so no
// drive letter), then at least one character. Which schemes are allowed is the caller's rule.
bool isOpenableAddress(const std::string& address);

// openUrl for such an address.
bool openAddress(const std::string& address);

} // namespace qor::platform
