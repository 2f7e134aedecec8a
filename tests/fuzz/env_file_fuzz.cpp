// Any bytes as an env.json file. The first byte chooses what the rest is: the file as it is,
// the cipher text behind the right header (so that the length check is reached), or the plain
// words the cipher hides (text words and the length word), which the harness enciphers, so that
// mutations reach the length word and the text. Whatever decodes must encode back to the same
// file.
#include "codec/env_container.h"
#include "codec/xxtea.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The key the files in the field are written with.
constexpr QByteArrayView kEnvFileDefaultKey = "Km7Wq2Rd9X";

QByteArray enciphered(QByteArrayView plain) {
    std::vector<std::uint32_t> words(std::size_t(plain.size() + 3) / 4, 0);
    for (qsizetype i = 0; i < plain.size(); ++i)
        words[std::size_t(i / 4)] |= std::uint32_t(std::uint8_t(plain[i])) << (8 * (i % 4));
    std::uint32_t key[4] = {};
    for (qsizetype i = 0; i < kEnvFileDefaultKey.size(); ++i)
        key[i / 4] |= std::uint32_t(std::uint8_t(kEnvFileDefaultKey[i])) << (8 * (i % 4));
    qor::xxteaEncrypt(words, {key[0], key[1], key[2], key[3]});
    QByteArray file("xqLy1AgN");
    for (std::uint32_t word : words) {
        char bytes[4];
        qToLittleEndian(word, bytes);
        file.append(bytes, 4);
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray file;
    switch (data[0] % 3) {
    case 0:
        file = rest.toByteArray();
        break;
    case 1:
        file = "xqLy1AgN" + rest.toByteArray();
        break;
    default:
        file = enciphered(rest);
    }
    const qor::Result<QByteArray> text = qor::decodeEnvFile(file, kEnvFileDefaultKey);
    if (text && text->size() >= 5) {
        // Padding bytes are not checked, so compare by decoding again.
        const QByteArray again = qor::encodeEnvFile(*text, kEnvFileDefaultKey);
        if (qor::decodeEnvFile(again, kEnvFileDefaultKey).valueOr({}) != *text)
            std::abort();
    }
    return 0;
}
