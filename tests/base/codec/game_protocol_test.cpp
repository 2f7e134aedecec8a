/*
 * Tests the game protocol codecs. encodeSixBit turns every 6 bits into a character offset by 60,
 * and TDefaultMessage is a 12-byte little-endian header. Alphabet64 is base64 over a chosen
 * alphabet. TMessageCoder decrypts a fixed-size encoded message in 16-byte AES-128 blocks. Frames
 * look like "#", a serial digit, the body, then "!", and FrameExtractor splits and buffers them.
 * The challenge handshake hashes a token twice with MD5 and seals it. Several results are checked
 * against Qt's own base64 and hash functions rather than only against each other.
 */
#include "codec/alphabet64.h"
#include "codec/ansi_text.h"
#include "codec/challenge.h"
#include "codec/config_codec.h"
#include "codec/game_frame.h"
#include "codec/message_coder.h"
#include "codec/six_bit.h"
#include "qstring_printer.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace qor;

namespace {

constexpr QStringView kStandard =
    u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr QStringView kGameAlphabet =
    u"qazwsxedcrfvtgbyhnujmikolpQAZWSXEDCRFVTGBYHNUJMIKOLP0987654321-_";

// Dereferences without a check, so it may only be given alphabets that create accepts.
Alphabet64 alphabet(QStringView characters = kGameAlphabet) {
    return *Alphabet64::create(characters);
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

// Each 6-bit group plus 60: bytes 01 02 03 split into 0,16,8,3, which gives '<','L','D','?'. A
// short last group is padded with zero bits, so FF FF ends with 111100, that is 60+60 = 'x'.
TEST(SixBit, EncodingTable) {
    const struct {
        QByteArray bytes;
        QByteArray text;
    } cases[] = {
        {QByteArray(1, '\0'), QByteArray(2, char(60))},
        {QByteArray(3, '\xFF'), QByteArray(4, char(123))},
        {QByteArray::fromHex("010203"), "<LD?"}, // 000000 010000 001000 000011
        {QByteArray::fromHex("FC"), "{<"},
        {QByteArray::fromHex("FFFF"), "{{x"}, // 111111 111111 1111(00)
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeSixBit(c.bytes), c.text) << c.bytes.toHex().toStdString();
    // 9001 bytes would need 12002 characters, but the output stops at 12000.
    EXPECT_EQ(encodeSixBit(QByteArray(9000, 'x')).size(), 12000);
    EXPECT_EQ(encodeSixBit(QByteArray(9001, 'x')).size(), 12000);
}

TEST(SixBit, HeaderIsTwelveLittleEndianBytes) {
    // The header is a 32-bit field followed by four 16-bit fields, all little-endian. 7100 is
    // 0x1BBC, which gives bc1b. Twelve bytes become 16 six-bit characters.
    const TDefaultMessage header{-2, 0x0102, 0x0304, 0x0506, 7100};
    EXPECT_EQ(header.toBytes().toHex(), "feffffff020104030605bc1b");
    EXPECT_EQ(TDefaultMessage::fromBytes(header.toBytes()), header);
    EXPECT_EQ(EncodeMessage(header), encodeSixBit(header.toBytes()));
    EXPECT_EQ(EncodeMessage(header).size(), 16);
}

TEST(Alphabet64, StandardAlphabetAgreesWithBase64) {
    const Alphabet64 standard = alphabet(kStandard);
    for (qsizetype size : {0, 1, 2, 3, 4, 5, 31, 32, 33, 1000}) {
        const QByteArray bytes = randomBytes(size, quint32(size));
        EXPECT_EQ(standard.encode(bytes), bytes.toBase64()) << size;
        EXPECT_EQ(standard.decode(bytes.toBase64()).valueOr("?"), bytes) << size;
    }
}

// Line breaks are skipped, '=' closes only the current group, and final groups of two or three
// characters are accepted. A lone character, anything after '=' in a group, or a character outside
// the alphabet fails. The second argument of decode limits the result to 4 bytes.
TEST(Alphabet64, DecodingRules) {
    const Alphabet64 standard = alphabet(kStandard);
    const struct {
        QByteArray text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"YWJj\r\nZGVm", "abcdef"},
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YQ==YWI=", "aab"}, // padding ends a group, not the text
        {"YWI", "ab"},       // a final group of three characters
        {"YQ", "a"},
        {"Y", std::nullopt},
        {"YQ=x", std::nullopt},
        {"Y===", std::nullopt},
        {"YW*j", std::nullopt},
        {"YW\xe4j", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(standard.decode(c.text).toOptional(), c.bytes) << c.text.toStdString();
    }
    EXPECT_EQ(standard.decode("YWJjZGVm", 4).valueOr("?"), "abcd");
}

// Refused: only 63 characters, a repeated 'q', '=', a space, and a character beyond Latin-1.
TEST(Alphabet64, RefusesAlphabetsThatCannotWork) {
    EXPECT_FALSE(Alphabet64::create(kGameAlphabet.chopped(1)));
    EXPECT_FALSE(Alphabet64::create(kGameAlphabet.chopped(1).toString() + "q"));
    EXPECT_FALSE(Alphabet64::create(kGameAlphabet.chopped(1).toString() + "="));
    EXPECT_FALSE(Alphabet64::create(kGameAlphabet.chopped(1).toString() + " "));
    EXPECT_FALSE(Alphabet64::create(kGameAlphabet.chopped(1).toString() + QChar(0x4E00)));
}

TEST(Alphabet64, TextsRoundTripAsUtf8) {
    const Alphabet64 game = alphabet();
    const QString text = QStringLiteral("挑战 token-42");
    const QByteArray encoded = EncodeString(text, game);
    for (char c : encoded)
        EXPECT_TRUE(kGameAlphabet.contains(QLatin1Char(c)) || c == '=');
    EXPECT_EQ(DecodeString(encoded, game).valueOr({}), text);
    EXPECT_FALSE(DecodeString("+/+/", game));
}

// 32 cipher bytes encode to kMessageChars characters. Decoding has no integrity check, so it
// succeeds under any key. Only the first 16 password bytes count, and both equal halves decrypt to
// the same plain block, so each 16-byte half is decrypted on its own.
TEST(MessageCoder, DecryptsBothHalvesWithAes128) {
    // FIPS-197 appendix C.1.
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    const QByteArray cipher = QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
    const Alphabet64 game = alphabet();
    TMessageCoder coder(game, "initial");
    const QByteArray text = game.encode(cipher + cipher);
    ASSERT_EQ(text.size(), TMessageCoder::kMessageChars);

    EXPECT_TRUE(coder.DecodeMessage(text)); // decodes under any key
    coder.SetPassWord(key + "beyond sixteen bytes");
    const Result<GameMessageBytes> message = coder.DecodeMessage(text);
    ASSERT_TRUE(message);
    const QByteArray bytes(reinterpret_cast<const char*>(message->data()), 32);
    EXPECT_EQ(bytes, plain + plain);
    // '*' is not in the game alphabet.
    EXPECT_FALSE(coder.DecodeMessage("*" + text.sliced(1)));
}

TEST(MessageCoder, ShortPasswordsArePaddedWithZerosAndTheInitialOneIsUsed) {
    const Alphabet64 game = alphabet();
    GameMessageBytes message{};
    const QByteArray header = TDefaultMessage{7, 1, 2, 3, 4}.toBytes();
    std::copy(header.begin(), header.end(), message.begin());

    // "pw" followed by fourteen zero bytes acts exactly like "pw".
    TMessageCoder padded(game, QByteArray("pw\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    const TMessageCoder initial(game, "pw");
    const QByteArray text = padded.encodeMessage(message);
    EXPECT_EQ(initial.DecodeMessage(text).valueOr({}), message);

    // readGameMessage takes the first kMessageChars characters as the header and the rest as the
    // body. A missing character, or one extra at the front, makes it fail.
    const QByteArray frameMessage = text + "body";
    const std::optional<GameMessage> read = readGameMessage(frameMessage, initial);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->header, (TDefaultMessage{7, 1, 2, 3, 4}));
    EXPECT_EQ(read->body, "body");
    EXPECT_FALSE(readGameMessage(text.chopped(1), initial));
    EXPECT_FALSE(readGameMessage("+" + text, initial));

    // Encoding is deterministic: switching back to "pw" reproduces the same text.
    padded.SetPassWord("other");
    EXPECT_NE(padded.encodeMessage(message), text);
    padded.SetPassWord("pw");
    EXPECT_EQ(padded.encodeMessage(message), text);
}

// After 9 the serial wraps to 1, never back to 0.
TEST(GameFrame, SerialNumbersRunFromZeroToNineThenOneToNine) {
    int serial = 0;
    QByteArray sent;
    for (int i = 0; i < 12; ++i) {
        sent += buildFrame(serial, "x");
        serial = nextFrameSerial(serial);
    }
    EXPECT_EQ(sent, "#0x!#1x!#2x!#3x!#4x!#5x!#6x!#7x!#8x!#9x!#1x!#2x!");
}

// Text before a '#' and a '!' without an open frame are dropped, and a '#' inside an open frame is
// kept. Frames may span reads. pending keeps the unfinished rest, starting at the '#' when a frame
// is open, otherwise the text after the last '!'.
TEST(GameFrame, ExtractionTable) {
    const struct {
        QList<QByteArray> reads;
        QList<QByteArray> messages;
        QByteArray pending;
    } cases[] = {
        {{"#AB!#CD", "!"}, {"AB", "CD"}, ""},
        {{"#AB!#CD"}, {"AB"}, "#CD"},
        {{"noise#A!tail"}, {"A"}, "tail"},
        {{"no frame!"}, {}, ""},
        {{"ab!cd#ef"}, {}, "#ef"},
        {{"#!"}, {""}, ""},
        {{"#a#b!"}, {"a#b"}, ""},
        {{"#", "A", "B", "!"}, {"AB"}, ""},
        {{"!", "#A!"}, {"A"}, ""},
    };
    for (const auto& c : cases) {
        FrameExtractor extractor;
        QList<QByteArray> messages;
        for (const QByteArray& read : c.reads) {
            const FrameExtractor::Output out = extractor.feed(read);
            EXPECT_FALSE(out.drop);
            messages += out.messages;
        }
        EXPECT_EQ(messages, c.messages) << c.reads.join('|').toStdString();
        EXPECT_EQ(extractor.pending(), c.pending) << c.reads.join('|').toStdString();
    }
}

// Whether it is an unclosed frame or text with no '#', buffered input grows until feed reports
// drop, and pending stays within kMaxPending. A million bytes of whole frames in one read are not
// dropped.
TEST(GameFrame, APeerThatNeverClosesAFrameIsDropped) {
    const QByteArray chunk(4096, 'x');
    for (const QByteArray& start : {QByteArray("#"), QByteArray("garbage without a hash ")}) {
        FrameExtractor extractor;
        bool dropped = extractor.feed(start).drop;
        for (int i = 0; i < 100 && !dropped; ++i)
            dropped = extractor.feed(chunk).drop;
        EXPECT_TRUE(dropped);
        EXPECT_LE(extractor.pending().size(), FrameExtractor::kMaxPending);
    }
    // Many whole frames in one large read are fine.
    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many += "#1message!";
    FrameExtractor extractor;
    const FrameExtractor::Output out = extractor.feed(many);
    EXPECT_FALSE(out.drop);
    EXPECT_EQ(out.messages.size(), 100000);
}

// The answer is the uppercase hex MD5 of the MD5 hex of the token's GBK bytes. It is sealed with
// EncodeText under key2 and then written with EncodeString in the game alphabet. The check unwraps
// it in the reverse order. A different token or key2 is refused.
TEST(Challenge, AnswerIsTheSealedDoubleMd5OfTheToken) {
    const Alphabet64 game = alphabet();
    const HandshakeKeys keys{QStringLiteral("key one"), QStringLiteral("key two")};
    const QString token = QStringLiteral("令牌-20240101-abc");
    const QByteArray challenge = buildChallenge(token, game, keys);
    ASSERT_TRUE(challenge.startsWith('#') && challenge.endsWith('!'));

    const Result<QByteArray> answer = answerChallenge(challenge, game, keys);
    ASSERT_TRUE(answer) << answer.error().toStdString();
    // Checked without the code under test: MD5 over the token's GBK bytes, then over that text.
    const QByteArray gbk = toGbk(token);
    const QByteArray once =
        QCryptographicHash::hash(gbk, QCryptographicHash::Md5).toHex().toUpper();
    const QByteArray twice =
        QCryptographicHash::hash(once, QCryptographicHash::Md5).toHex().toUpper();
    const QString sealed = DecodeString(*answer, game).valueOr({});
    EXPECT_EQ(DecodeText(sealed, keys.key2), QString::fromLatin1(twice));
    EXPECT_TRUE(checkChallengeAnswer(*answer, token, game, keys));
    EXPECT_FALSE(checkChallengeAnswer(*answer, token + "x", game, keys));
    EXPECT_FALSE(checkChallengeAnswer(*answer, token, game, {keys.key1, "key three"}));

    // The frame is sent with a serial digit; the server strips it.
    const QByteArray frame = buildFrame(0, *answer);
    // The frame is "#0", the answer and "!": dropping two bytes from the front and one from the
    // back gives the answer again.
    EXPECT_TRUE(
        checkChallengeAnswer(QByteArrayView(frame).sliced(2).chopped(1), token, game, keys));
}

TEST(Challenge, TextsThatAreNoChallengeFail) {
    const Alphabet64 game = alphabet();
    const HandshakeKeys keys{QStringLiteral("key one"), QStringLiteral("key two")};
    const QByteArray good = buildChallenge(QStringLiteral("token"), game, keys);
    // Empty input, an empty frame, a character outside the alphabet, half a challenge and an extra
    // leading '#' all fail.
    for (const QByteArray& bad : {QByteArray(), QByteArray("#!"), QByteArray("#*!"),
                                  good.first(good.size() / 2), QByteArray("#") + good}) {
        EXPECT_FALSE(answerChallenge(bad, game, keys)) << bad.toStdString();
    }
    // Under another first key the token comes out as noise, and the server refuses the answer.
    const Result<QByteArray> noise = answerChallenge(good, game, {"another key", keys.key2});
    // A wrong key1 may still give an answer, but the check must refuse it.
    EXPECT_FALSE(noise && checkChallengeAnswer(*noise, QStringLiteral("token"), game, keys));
}
