// Texts in a Windows code page (936 is GBK, 54936 GB18030) whatever the system, for peers and
// files that use one regardless of the machine's own code page.
//
// Windows: the system's code-page conversion. Elsewhere: iconv with the code page's name.
#pragma once

#include <optional>
#include <string>

namespace qor::platform {

// Nothing when the system cannot convert this code page at all. A character the code page
// cannot hold makes `lossless` false (and becomes the code page's default character).
std::optional<std::string> utf8ToCodePage(unsigned codePage, const std::string& utf8,
                                          bool* lossless = nullptr);
// Bytes that are no character of the code page become U+FFFD.
std::optional<std::string> codePageToUtf8(unsigned codePage, const std::string& bytes);

} // namespace qor::platform
