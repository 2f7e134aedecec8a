/*
 * Packs a text into little-endian 32-bit words, adds a word holding its length, encrypts all the
 * words in place with XXTEA under a key cut to 16 bytes, and writes them after a fixed 8-byte
 * header. Decoding reverses each step, then uses the length word to drop the padding of the last
 * text word and to reject damaged bytes or a wrong key.
 */
#include "codec/env_container.h"

#include "codec/xxtea.h"

#include <QtEndian>

#include <vector>

namespace qor {

namespace {

constexpr QByteArrayView kHeader = "xqLy1AgN";

// Bytes into little-endian words; missing bytes of the last word are 0.
std::vector<std::uint32_t> packWords(QByteArrayView bytes, std::size_t wordCount) {
    std::vector<std::uint32_t> words(wordCount, 0);
    // Byte i goes to word i / 4 at bit 8 * (i % 4), so bytes 01 02 03 04 05 give the words
    // 0x04030201 and 0x00000005; bytes beyond wordCount words are not read.
    for (qsizetype i = 0; i < bytes.size() && static_cast<std::size_t>(i / 4) < wordCount; ++i)
        words[static_cast<std::size_t>(i / 4)] |= std::uint32_t(std::uint8_t(bytes[i]))
                                                  << (8 * (i % 4));
    return words;
}

XxteaKey keyWords(QByteArrayView key) {
    const std::vector<std::uint32_t> words =
        packWords(key.first(std::min<qsizetype>(key.size(), 16)), 4);
    return {words[0], words[1], words[2], words[3]};
}

} // namespace

QByteArray encodeEnvFile(QByteArrayView text, QByteArrayView key) {
    // Rounded up: a 5-byte text takes 2 words, the length word makes 3 and the file is 8 + 12
    // bytes. An empty text leaves only the length word, which xxteaEncrypt keeps unchanged.
    const std::size_t dataWords = static_cast<std::size_t>((text.size() + 3) / 4);
    std::vector<std::uint32_t> words = packWords(text, dataWords + 1);
    words.back() = static_cast<std::uint32_t>(text.size());
    xxteaEncrypt(words, keyWords(key));

    QByteArray file = kHeader.toByteArray();
    file.reserve(kHeader.size() + qsizetype(words.size()) * 4);
    for (std::uint32_t word : words) {
        char bytes[4];
        qToLittleEndian(word, bytes);
        file.append(bytes, 4);
    }
    return file;
}

Result<QByteArray> decodeEnvFile(QByteArrayView file, QByteArrayView key) {
    if (!file.startsWith(kHeader))
        return fail(QStringLiteral("the file does not begin with the header \"xqLy1AgN\""));
    const QByteArrayView cipher = file.sliced(kHeader.size());
    if (cipher.isEmpty() || cipher.size() % 4 != 0)
        return fail(QStringLiteral("the cipher text of %1 bytes is not a whole number of words")
                        .arg(cipher.size()));
    const std::size_t wordCount = static_cast<std::size_t>(cipher.size() / 4);
    std::vector<std::uint32_t> words(wordCount);
    for (std::size_t i = 0; i < wordCount; ++i)
        words[i] = qFromLittleEndian<std::uint32_t>(cipher.data() + 4 * i);
    xxteaDecrypt(words, keyWords(key));

    // The text fills every word but the last, the length word.
    const std::uint32_t length = words.back();
    const std::size_t capacity = (wordCount - 1) * 4;
    // The length must fall within the last 4 bytes of the text words. With 3 words the capacity is
    // 8 and only 5 to 8 pass, so the padding is always less than one word.
    if (length > capacity || capacity - length >= 4)
        return fail(QStringLiteral("the length word (%1) does not fit a cipher text of %2 words; "
                                   "the file is damaged or made with another key")
                        .arg(length)
                        .arg(wordCount));
    QByteArray text(qsizetype(length), Qt::Uninitialized);
    for (std::uint32_t i = 0; i < length; ++i)
        text[i] = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
    return text;
}

} // namespace qor
