/*
 * Checks ConfigCipher against ReferenceCipher, a separate encoder and decoder built directly on
 * nettle's Blowfish and SHA-1. The format is the 8-byte IV followed by CBC blocks, and a final
 * partial block is handled by ciphertext stealing, so the output is always exactly 8 bytes longer
 * than the input. The parameterised test runs both directions for every length class against the
 * reference. The other tests cover chaining, the lengths that are refused, a wrong password,
 * DecodeStream on QIODevices, and the base64 text form EncodeText/DecodeText.
 */
#include "codec/config_codec.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <nettle/blowfish.h>
#include <nettle/sha1.h>

#include <vector>

using namespace qor;

namespace {

using Bytes = std::vector<std::uint8_t>;

// An encoder written from the format's description, independent of the one under test:
// key = SHA-1 over the password's UTF-16LE bytes; CBC with the IV first; a final partial block
// of L bytes: X = Enc(Pk ^ v); last full block = Enc((tail || X[L..7]) ^ v); partial = X[0..L-1].
struct ReferenceCipher {
    // Keyed once in the constructor and then only read by enc and dec.
    blowfish_ctx ctx;

    // The password's UTF-16 units are written low byte first, so 'A' (0x0041) gives 41 00. The
    // 20-byte SHA-1 of those bytes is the whole Blowfish key.
    explicit ReferenceCipher(const std::u16string& password) {
        Bytes utf16;
        for (char16_t c : password) {
            utf16.push_back(static_cast<std::uint8_t>(c & 0xFF));
            utf16.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        sha1_ctx sha;
        sha1_init(&sha);
        sha1_update(&sha, utf16.size(), utf16.data());
        std::uint8_t key[20];
        sha1_digest(&sha, 20, key);
        blowfish_set_key(&ctx, 20, key);
    }

    // Takes the block by value and encrypts the copy in place; the block must hold exactly 8
    // bytes.
    Bytes enc(Bytes block) const {
        blowfish_encrypt(&ctx, 8, block.data(), block.data());
        return block;
    }
    Bytes dec(Bytes block) const {
        blowfish_decrypt(&ctx, 8, block.data(), block.data());
        return block;
    }
    static Bytes xor8(const Bytes& a, const Bytes& b) {
        Bytes r(8);
        for (int i = 0; i < 8; ++i)
            r[i] = a[i] ^ b[i];
        return r;
    }

    // With a tail, the last whole block is held back to steal from. Example with 13 bytes: k=1,
    // tail=5, ordinary=0. X=Enc(bytes 0..7 ^ IV), and stolen is bytes 8..12 plus X[5..7]. Output
    // is the IV, Enc(stolen ^ IV), then X[0..4], which is 8+8+5=21 bytes.
    Bytes encode(const Bytes& plain, const Bytes& iv) const {
        const std::size_t k = plain.size() / 8, tail = plain.size() % 8;
        Bytes out = iv;
        Bytes v = iv;
        const std::size_t ordinary = tail ? k - 1 : k;
        for (std::size_t i = 0; i < ordinary; ++i) {
            v = enc(xor8(Bytes(plain.begin() + i * 8, plain.begin() + i * 8 + 8), v));
            out.insert(out.end(), v.begin(), v.end());
        }
        if (tail) {
            const Bytes pk(plain.begin() + ordinary * 8, plain.begin() + ordinary * 8 + 8);
            const Bytes x = enc(xor8(pk, v));
            Bytes stolen(plain.end() - tail, plain.end());
            stolen.insert(stolen.end(), x.begin() + tail, x.end());
            const Bytes last = enc(xor8(stolen, v));
            out.insert(out.end(), last.begin(), last.end());
            // The block carrying the tail comes first, and the truncated X comes last.
            out.insert(out.end(), x.begin(), x.begin() + tail);
        }
        return out;
    }

    // Reverses encode. Decrypting the block before the tail gives stolen, that is the plain tail
    // followed by X[L..7]. The received X[0..L-1] plus those stolen bytes rebuild the full X, and
    // decrypting X gives the held-back plain block.
    Bytes decode(const Bytes& input) const {
        const Bytes iv(input.begin(), input.begin() + 8);
        const Bytes c(input.begin() + 8, input.end());
        const std::size_t k = c.size() / 8, tail = c.size() % 8;
        Bytes out;
        Bytes v = iv;
        const std::size_t ordinary = tail ? k - 1 : k;
        for (std::size_t i = 0; i < ordinary; ++i) {
            const Bytes block(c.begin() + i * 8, c.begin() + i * 8 + 8);
            const Bytes p = xor8(dec(block), v);
            out.insert(out.end(), p.begin(), p.end());
            // CBC chains on the cipher block just read, not on the plain block.
            v = block;
        }
        if (tail) {
            const Bytes bk(c.begin() + ordinary * 8, c.begin() + ordinary * 8 + 8);
            const Bytes e = xor8(dec(bk), v);
            Bytes x(c.end() - tail, c.end());
            x.insert(x.end(), e.begin() + tail, e.end());
            const Bytes pk = xor8(dec(x), v);
            out.insert(out.end(), pk.begin(), pk.end());
            out.insert(out.end(), e.begin(), e.begin() + tail);
        }
        return out;
    }
};

// Byte i is seed + 37*i mod 256, which is repeatable and not constant.
Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 37);
    return b;
}

QByteArray qbytes(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

const std::u16string kPassword = u"7D2E9A61-4C3B-4A7E-9D15-E2C7A0F3B618";

} // namespace

// Every length class: multiples of 8, and remainders 1..7 after one and after several blocks.
class CipherLengths : public ::testing::TestWithParam<int> {};

TEST_P(CipherLengths, MatchesTheReferenceEncoderByteForByte) {
    const int m = GetParam();
    const ReferenceCipher reference(kPassword);
    const ConfigCipher cipher(
        QStringView(kPassword.data(), static_cast<qsizetype>(kPassword.size())));
    // Seeding with the length makes each case's plain text differ.
    const Bytes plain = pattern(static_cast<std::size_t>(m), static_cast<std::uint8_t>(m));
    const Bytes iv = pattern(8, 0xA5);
    ConfigCipher::Iv fixedIv;
    std::copy(iv.begin(), iv.end(), fixedIv.begin());

    const Bytes referenceCipherText = reference.encode(plain, iv);
    // No padding is added: the cipher text is the plain text plus the 8-byte IV.
    ASSERT_EQ(referenceCipherText.size(), plain.size() + 8);

    // Our decoder reads what the independent encoder wrote ...
    const std::optional<QByteArray> decoded = cipher.decode(qbytes(referenceCipherText));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, qbytes(plain));
    // ... our encoder writes exactly the same bytes for the same IV ...
    const std::optional<QByteArray> encoded = cipher.encode(qbytes(plain), fixedIv);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(*encoded, qbytes(referenceCipherText));
    // ... and with a random IV the reference decoder still recovers the text.
    const QByteArray random = *cipher.encode(qbytes(plain));
    EXPECT_EQ(qbytes(reference.decode(Bytes(random.begin(), random.end()))), qbytes(plain));
}

// 1701 leaves a remainder of 5 after 212 whole blocks.
INSTANTIATE_TEST_SUITE_P(AllClasses, CipherLengths,
                         ::testing::Values(8, 16, 64, 1956, 1964,      // whole blocks
                                           9, 10, 11, 12, 13, 14, 15,  // one block + L
                                           25, 26, 27, 28, 29, 30, 31, // several + L
                                           1701));

TEST(ConfigCipher, ChainingReallyChains) {
    // Two equal plain blocks must not give equal cipher blocks (a plain ECB would).
    const ConfigCipher cipher(u"pw");
    const QByteArray plain(24, 'A');
    const QByteArray out = *cipher.encode(plain, ConfigCipher::Iv{});
    // The bytes at offsets 8, 16 and 24 are the first, second and third cipher blocks.
    EXPECT_NE(out.mid(8, 8), out.mid(16, 8));
    EXPECT_NE(out.mid(16, 8), out.mid(24, 8));
}

// 7 bytes cannot hold the IV. 9 to 15 bytes leave 1 to 7 bytes with no whole block to steal from.
// 8 bytes is the IV alone and decodes to empty. On the encode side, 1 to 7 bytes are refused and
// empty input gives just the IV.
TEST(ConfigCipher, InputsThatCannotBeDecodedOrEncoded) {
    const ConfigCipher cipher(u"pw");
    EXPECT_FALSE(cipher.decode(QByteArray(7, 'x')));
    for (int n = 9; n < 16; ++n)
        EXPECT_FALSE(cipher.decode(QByteArray(n, 'x'))) << n;
    EXPECT_EQ(cipher.decode(QByteArray(8, 'x')), QByteArray());
    for (int n = 1; n < 8; ++n)
        EXPECT_FALSE(cipher.encode(QByteArray(n, 'x'))) << n;
    EXPECT_EQ(cipher.encode(QByteArray())->size(), 8);
}

// Nothing checks integrity: the wrong password yields 26 other bytes instead of an error.
TEST(ConfigCipher, WrongPasswordGivesOtherBytesNotAnError) {
    const QByteArray plain = "the record of the launcher";
    const QByteArray encoded = *ConfigCipher(u"right").encode(plain);
    const std::optional<QByteArray> decoded = ConfigCipher(u"wrong").decode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), plain.size());
    EXPECT_NE(*decoded, plain);
}

// The input is read from offset 0 even though it was moved to 5, and the output is written where
// its position stands, after "prefix:". Twelve bytes are the IV plus 4, with no whole block, so
// decoding fails.
TEST(DecodeStream, ReadsTheCipherFromItsStartAndWritesAtTheOutputPosition) {
    const QByteArray plain = "component stream of the skin!!";
    QByteArray cipherBytes = *ConfigCipher(u"skin").encode(plain);
    QBuffer cipher(&cipherBytes);
    cipher.open(QIODevice::ReadOnly);
    cipher.seek(5);
    QByteArray outBytes = "prefix:";
    QBuffer out(&outBytes);
    out.open(QIODevice::ReadWrite);
    out.seek(outBytes.size());
    ASSERT_TRUE(DecodeStream(cipher, out, u"skin"));
    EXPECT_EQ(outBytes, "prefix:" + plain);

    QByteArray shortBytes(12, 'x');
    QBuffer shortCipher(&shortBytes);
    shortCipher.open(QIODevice::ReadOnly);
    EXPECT_FALSE(DecodeStream(shortCipher, out, u"skin"));
}

// Base64 of IV plus UTF-16LE text, fresh IV each call. An empty input or text that is not base64
// gives an empty result, and "abc" (6 bytes) cannot be encoded.
TEST(TextForm, RoundTripsAndRefusesWhatItCannotRead) {
    const QString text = QStringLiteral("令牌 token-1234567890");
    const QString encoded = EncodeText(text, u"key one");
    EXPECT_FALSE(encoded.isEmpty());
    EXPECT_NE(encoded, EncodeText(text, u"key one")); // a fresh IV every time
    EXPECT_EQ(DecodeText(encoded, u"key one"), text);
    // The cipher bytes are standard base64 of IV + UTF-16LE text.
    EXPECT_EQ(QByteArray::fromBase64(encoded.toLatin1()).size(), 8 + text.size() * 2);

    EXPECT_EQ(EncodeText(QString(), u"k"), QString());
    EXPECT_EQ(DecodeText(QString(), u"k"), QString());
    EXPECT_EQ(DecodeText(u"not base64 at all!", u"k"), QString());
    EXPECT_EQ(EncodeText(u"abc", u"k"), QString()); // 6 bytes: no block to steal from
}
