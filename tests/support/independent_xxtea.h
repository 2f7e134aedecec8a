// An env.json decoder written from the file format's description, independent of the one under
// test, for the tests of the writers.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace qor::test {

// A decoder written from the file format's description, independent of the one under test:
// words little-endian after the 8-byte header; the encryption runs 6 + 52/m cycles of
// sum += delta, e = (sum >> 2) & 3, then v[p] += MX for p = 0..m-1 with y = v[(p+1) mod m]
// and z the word updated just before. Undoing it walks the cycles and the words backwards.
inline std::optional<QByteArray> referenceDecode(const QByteArray& file, const char* keyText) {
    if (file.size() < 12 || !file.startsWith("xqLy1AgN") || (file.size() - 8) % 4 != 0)
        return std::nullopt;
    const auto byteAt = [&file](qsizetype i) { return std::uint32_t(std::uint8_t(file[i])); };
    std::vector<std::uint32_t> v;
    for (qsizetype i = 8; i < file.size(); i += 4)
        v.push_back(byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24);
    std::uint32_t key[4] = {};
    for (int i = 0; keyText[i] != 0; ++i)
        key[i / 4] |= std::uint32_t(std::uint8_t(keyText[i])) << (8 * (i % 4));

    const std::uint32_t m = std::uint32_t(v.size());
    const std::uint32_t cycles = 6 + 52 / m;
    if (m < 2) // XXTEA leaves a single word as it is
        return v[0] == 0 ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    std::vector<std::uint32_t> sums;
    std::uint32_t sum = 0;
    for (std::uint32_t c = 0; c < cycles; ++c)
        sums.push_back(sum += 0x9E3779B9);
    for (std::uint32_t c = cycles; c-- > 0;) {
        const std::uint32_t s = sums[c];
        const std::uint32_t e = (s >> 2) & 3;
        for (std::uint32_t p = m; p-- > 0;) {
            const std::uint32_t y = v[(p + 1) % m];
            const std::uint32_t z = v[(p + m - 1) % m];
            const std::uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                     ((s ^ y) + (key[(p & 3) ^ e] ^ z));
            v[p] -= mx;
        }
    }
    const std::uint32_t n = v.back();
    if (n > 4 * (m - 1))
        return std::nullopt;
    QByteArray text;
    for (std::uint32_t i = 0; i < n; ++i)
        text.append(char(v[i / 4] >> (8 * (i % 4))));
    return text;
}

} // namespace qor::test
