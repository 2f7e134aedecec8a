/*
 * Converts between UTF-8 and a Windows code page through the system, going by way of UTF-16 from
 * widen and narrow. Each direction first asks the system for the output length, then converts into
 * a buffer of exactly that size. An invalid code page gives nothing and empty input gives an empty
 * string.
 */
#include "codepage.h"

#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace qor::platform {

std::optional<std::string> utf8ToCodePage(unsigned codePage, const std::string& utf8,
                                          bool* lossless) {
    if (!IsValidCodePage(codePage))
        return std::nullopt;
    // Preset to true so that the early return for empty text reports a lossless conversion.
    if (lossless)
        *lossless = true;
    const std::wstring wide = win32::widen(utf8);
    if (wide.empty())
        return std::string();
    // No best-fit characters: a character the code page lacks is reported, not replaced by a
    // look-alike.
    BOOL usedDefault = FALSE;
    // With no buffer the call only returns the byte count needed; usedDefault is requested on the
    // second, real conversion.
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(),
                                      static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        out.data(), n, nullptr, &usedDefault);
    if (lossless)
        *lossless = !usedDefault;
    return out;
}

std::optional<std::string> codePageToUtf8(unsigned codePage, const std::string& bytes) {
    if (!IsValidCodePage(codePage))
        return std::nullopt;
    if (bytes.empty())
        return std::string();
    // Same two-pass pattern: the first call sizes the wide buffer, the second fills it.
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return win32::narrow(wide);
}

} // namespace qor::platform
