// XXTEA (corrected block TEA) over whole arrays of 32-bit words, as the client hand-off file
// uses it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qor {

using XxteaKey = std::array<std::uint32_t, 4>;

// Both work in place. XXTEA needs two words at least: a shorter array is left as it is (a
// single word could not be decrypted again).
void xxteaEncrypt(std::span<std::uint32_t> words, const XxteaKey& key);
void xxteaDecrypt(std::span<std::uint32_t> words, const XxteaKey& key);

} // namespace qor
