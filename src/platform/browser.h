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

} // namespace qor::platform
