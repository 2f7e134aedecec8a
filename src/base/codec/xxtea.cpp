/*
 * Encrypts and decrypts with XXTEA in place. Both apply the same mixing function to every word in
 * each round; decryption walks the rounds and the words in reverse and counts the round sum down.
 */
#include "codec/xxtea.h"

namespace qor {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;

std::uint32_t mix(std::uint32_t y, std::uint32_t z, std::uint32_t sum, std::size_t p,
                  std::uint32_t e, const XxteaKey& key) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

std::uint32_t cycles(std::size_t m) {
    // Round counts: 2 words take 32 rounds, 14 words take 9, and 53 or more words take 6.
    return static_cast<std::uint32_t>(6 + 52 / m);
}

} // namespace

void xxteaEncrypt(std::span<std::uint32_t> v, const XxteaKey& key) {
    const std::size_t m = v.size();
    if (m < 2)
        return;
    std::uint32_t sum = 0;
    std::uint32_t z = v[m - 1];
    for (std::uint32_t round = cycles(m); round > 0; --round) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        for (std::size_t p = 0; p < m; ++p) {
            // y is the next word, not yet updated in this round, except at p = m - 1, where it
            // wraps to word 0, which is already updated.
            const std::uint32_t y = v[(p + 1) % m];
            v[p] += mix(y, z, sum, p, e, key);
            z = v[p];
        }
    }
}

void xxteaDecrypt(std::span<std::uint32_t> v, const XxteaKey& key) {
    const std::size_t m = v.size();
    if (m < 2)
        return;
    const std::uint32_t rounds = cycles(m);
    // Wraps modulo 2^32 like the running sum of encryption, so it equals that sum after the last
    // encryption round.
    std::uint32_t sum = rounds * kDelta;
    std::uint32_t y = v[0];
    for (std::uint32_t round = rounds; round > 0; --round) {
        const std::uint32_t e = (sum >> 2) & 3;
        for (std::size_t p = m; p-- > 0;) {
            const std::uint32_t z = v[(p + m - 1) % m];
            v[p] -= mix(y, z, sum, p, e, key);
            y = v[p];
        }
        sum -= kDelta;
    }
}

} // namespace qor
