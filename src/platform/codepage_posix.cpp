#include "codepage.h"

#include <iconv.h>

#include <cerrno>

namespace qor::platform {

namespace {

const char* iconvName(unsigned codePage) {
    switch (codePage) {
    case 936:
        return "GBK";
    case 54936:
        return "GB18030";
    default:
        return nullptr;
    }
}

// The whole input through one conversion; an unconvertible or invalid sequence gives
// `replacement` and the conversion goes on after it.
std::optional<std::string> convert(const char* to, const char* from, const std::string& input,
                                   std::size_t invalidWidth, const std::string& replacement,
                                   bool* lossless) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    bool clean = true;
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, sizeof buffer - oLeft);
        if (result != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: skip the offending unit.
        clean = false;
        out += replacement;
        const std::size_t skip = std::min(inLeft, invalidWidth);
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    if (lossless)
        *lossless = clean;
    return out;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t utf8Width(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::optional<std::string> utf8ToCodePage(unsigned codePage, const std::string& utf8,
                                          bool* lossless) {
    const char* name = iconvName(codePage);
    if (!name)
        return std::nullopt;
    // Character by character where one fails, so that the rest converts.
    iconv_t probe = iconv_open(name, "UTF-8");
    if (probe == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    iconv_close(probe);
    std::string out;
    bool clean = true;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t width =
            std::min(utf8Width(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        bool one = true;
        const std::optional<std::string> part =
            convert(name, "UTF-8", utf8.substr(i, width), width, "?", &one);
        out += part.value_or("?");
        clean = clean && one && part;
        i += width;
    }
    if (lossless)
        *lossless = clean;
    return out;
}

std::optional<std::string> codePageToUtf8(unsigned codePage, const std::string& bytes) {
    const char* name = iconvName(codePage);
    if (!name)
        return std::nullopt;
    return convert("UTF-8", name, bytes, 1, "\xEF\xBF\xBD", nullptr);
}

} // namespace qor::platform
