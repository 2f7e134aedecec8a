/*
 * Tests the binary form reader against a stream built by hand, byte by byte, from the format's
 * layout. It then checks that truncated, bit-flipped, random and oversized streams fail with an
 * error that begins with its offset, while the partial tree stays consistent. Stream starts with
 * the "TPF0" signature, and its chainable appenders let each case spell out exact bytes. Trees
 * that read in full are passed again through writeForm, printForm and parseFormText, which must
 * reproduce the same bytes. The last test makes the writer refuse trees that the stream layout
 * cannot hold.
 */
#include "form_fixture.h"

#include "form/form_names.h"

#include <QRandomGenerator>
#include <QtEndian>

using namespace qor;
using namespace qor::test;

namespace {

// An independent writer: the stream's bytes put together by hand from the format's rules.
struct Stream {
    // The reader refuses any stream without these four signature bytes, as the "no signature" case
    // below expects.
    QByteArray bytes = "TPF0";

    Stream& u8(int v) {
        // Only the low eight bits of v survive the cast, so u8(0x80) writes the byte that an Int8
        // value reads back as -128.
        bytes.append(static_cast<char>(v));
        return *this;
    }
    template <typename T>
    Stream& le(T v) {
        char raw[sizeof(T)];
        qToLittleEndian<T>(v, raw);
        bytes.append(raw, sizeof(T));
        return *this;
    }
    // Appends the bytes with no length of their own, so Binary, LString, WString and UTF8 values
    // write their 32-bit length with le first.
    Stream& raw(QByteArrayView data) {
        bytes.append(data);
        return *this;
    }
    // A short string: length byte, then the bytes.
    Stream& sstr(QByteArrayView text) { return u8(int(text.size())).raw(text); }
    // Writes the name as a short string, then the one-byte type code; the caller appends the value
    // bytes that the code calls for.
    Stream& prop(QByteArrayView name, int type) { return sstr(name).u8(type); }
};

// The eight little-endian IEEE bytes of value, the layout the Date and Double properties use.
QByteArray doubleBytes(double value) {
    QByteArray raw(8, Qt::Uninitialized);
    qToLittleEndian<double>(value, raw.data());
    return raw;
}

// The root with one property of each type and one child, as hand-made bytes.
QByteArray handMadeStream() {
    // The layout is the class name before the object name, then the properties ending in a 0 byte,
    // then the children ending in another 0 byte.
    Stream s;
    s.sstr("TMainForm").sstr("MainForm");
    s.prop("PNull", 0);
    // A list holds typed items until a 0 type code: Int8 7 (code 2, byte 7), then String "s" (code
    // 6), then the terminator.
    s.prop("PList", 1).u8(2).u8(7).u8(6).sstr("s").u8(0);
    s.prop("PInt8", 2).u8(0x80);
    s.prop("PInt16", 3).le<qint16>(-300);
    s.prop("PInt32", 4).le<qint32>(100000);
    s.prop("PExt", 5).raw(QByteArray::fromHex("0000000000000080FF3F")); // 1.0
    s.prop("PStr", 6).sstr("\xC7\xE0\xD4\xC6");                         // 青云 in GBK
    s.prop("PIdent", 7).sstr("clRed");
    s.prop("PFalse", 8);
    s.prop("PTrue", 9);
    s.prop("PBin", 10).le<qint32>(3).raw("\x01\x02\x03");
    // Set elements are short strings, and an empty one, a lone zero length byte, ends the set.
    s.prop("PSet", 11).sstr("akLeft").sstr("akTop").u8(0);
    s.prop("PLStr", 12).le<qint32>(3).raw("abc");
    s.prop("PNil", 13);
    // An item is the list marker 1, preceded by a typed index value when it has one (here code 2
    // with byte 5). Its properties end with a 0, and one more 0 after the last item ends the
    // collection.
    s.prop("PColl", 14)
        .u8(1) // item without index
        .sstr("Path")
        .u8(6)
        .sstr("p")
        .u8(0)
        .u8(2) // item with index 5
        .u8(5)
        .u8(1)
        .u8(0)
        .u8(0); // end of the collection
    s.prop("PSingle", 15).le<float>(0.5f);
    // Currency is a 64-bit integer in ten-thousandths, so 12345 reads back as 1.2345 further down.
    s.prop("PCurr", 16).le<qint64>(12345);
    s.prop("PDate", 17).raw(doubleBytes(2.5));
    // The WString length counts UTF-16 units, two here, and each unit is written little-endian.
    s.prop("PWStr", 18).le<qint32>(2).le<quint16>(0x5F00).le<quint16>(0x59CB); // 开始
    s.prop("PInt64", 19).le<qint64>(-(qint64(1) << 40));
    // The length counts bytes: six, for two characters of three UTF-8 bytes each.
    s.prop("PUtf8", 20).le<qint32>(6).raw("\xE7\x99\xBB\xE5\xBD\x95"); // 登录
    s.prop("PDouble", 21).raw(doubleBytes(-0.25));
    s.u8(0); // end of properties
    // A child with the ChildPos and Inline prefix flags at position 3.
    s.u8(0xF6).u8(2).u8(3).sstr("TuLable").sstr("Label1");
    s.prop("Caption", 6).sstr("hi");
    s.u8(0).u8(0); // its properties and children end
    s.u8(0);       // the root's children end
    return s.bytes;
}

} // namespace

// Each property is compared on its own so that a failure names it. Writing the tree back must give
// the stream byte for byte.
TEST(FormReader, HandMadeStreamReadsToTheExpectedTree) {
    const QByteArray stream = handMadeStream();
    const FormObject root = readOrFail(stream);
    EXPECT_EQ(root.className, u"TMainForm");
    EXPECT_EQ(root.name, u"MainForm");
    EXPECT_FALSE(root.prefix);

    // The first item has no index, so its index is std::nullopt, while the second carries Int8 5.
    CollectionItem first{std::nullopt, {{"Path", FormValue::text("p")}}};
    CollectionItem second{FormValue::integer(5), {}};
    const std::vector<FormProperty> expected = {
        {"PNull", FormValue::null()},
        {"PList", FormValue::list({FormValue::integer(7), FormValue::text("s")})},
        {"PInt8", FormValue::integer(-128)},
        {"PInt16", FormValue::integer(-300)},
        {"PInt32", FormValue::integer(100000)},
        {"PExt", FormValue::extended(1.0)},
        {"PStr", *FormValue::ansi(FormValueType::String, "\xC7\xE0\xD4\xC6")},
        {"PIdent", FormValue::ident("clRed")},
        {"PFalse", FormValue::boolean(false)},
        {"PTrue", FormValue::boolean(true)},
        {"PBin", FormValue::binary("\x01\x02\x03")},
        {"PSet", FormValue::set({"akLeft", "akTop"})},
        {"PLStr", *FormValue::ansi(FormValueType::LString, "abc")},
        {"PNil", FormValue::nil()},
        {"PColl", FormValue::collection({first, second})},
        {"PSingle", FormValue::single(0.5f)},
        {"PCurr", FormValue::currency(12345)},
        {"PDate", FormValue::date(2.5)},
        {"PWStr", FormValue::wide(QStringLiteral("开始"))},
        {"PInt64", FormValue::integer(-(qint64(1) << 40))},
        {"PUtf8", FormValue::utf8("\xE7\x99\xBB\xE5\xBD\x95")},
        {"PDouble", FormValue::doubleValue(-0.25)},
    };
    // The size is asserted first so that the indexed loop below cannot run past either vector.
    ASSERT_EQ(root.properties.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(root.properties[i], expected[i]) << expected[i].name.toStdString();
    EXPECT_EQ(root.property(u"PStr")->toString(), u"青云");
    EXPECT_EQ(root.property(u"PUtf8")->toString(), u"登录");
    EXPECT_EQ(root.property(u"PCurr")->toDouble(), 1.2345);

    ASSERT_EQ(root.children.size(), 1u);
    const FormObject& label = root.children[0];
    // The reader keeps the prefix flags as read and stores the position as the typed value that
    // followed the prefix byte.
    EXPECT_EQ(label.prefix, quint8(FormObject::ChildPos | FormObject::Inline));
    EXPECT_EQ(label.childPos, FormValue::integer(3));
    EXPECT_EQ(label.property(u"Caption")->toString(), u"hi");

    // The writer gives the same bytes back.
    EXPECT_EQ(writeOrFail(root), stream);
}

// Cuts the stream at every length short of the whole. Each cut must fail with an offset in [0,
// size], an error text starting "offset N", and properties that match the full tree's in order.
TEST(FormReader, EveryTruncationFailsAtItsPlaceAndKeepsWhatWasRead) {
    const QByteArray stream = writeOrFail(parseOrFail(everyTypeForm()));
    const FormObject full = readOrFail(stream);
    for (qsizetype size = 0; size < stream.size(); ++size) {
        const FormReadResult read = readForm(stream.first(size));
        ASSERT_FALSE(read.ok()) << size;
        EXPECT_GE(read.errorOffset, 0);
        EXPECT_LE(read.errorOffset, size) << read.error.toStdString();
        EXPECT_TRUE(read.error.startsWith(QStringLiteral("offset %1").arg(read.errorOffset)))
            << read.error.toStdString();
        // What was read is a prefix of the whole.
        ASSERT_LE(read.root.properties.size(), full.properties.size());
        for (size_t i = 0; i < read.root.properties.size(); ++i)
            ASSERT_EQ(read.root.properties[i], full.properties[i]) << size;
        ASSERT_LE(read.root.children.size(), full.children.size());
    }

    // Cut inside the last child: the root's properties and earlier children are all there.
    const FormReadResult cut = readForm(stream.first(stream.size() - 4));
    EXPECT_TRUE(cut.hasRoot);
    EXPECT_EQ(cut.root.properties, full.properties);
    EXPECT_EQ(cut.root.children.size(), full.children.size());
    EXPECT_TRUE(cut.error.contains(u"odd name")) << cut.error.toStdString();
}

TEST(FormReader, BitFlippedAndRandomStreamsNeverCrashAndReadConsistently) {
    const QByteArray stream = writeOrFail(parseOrFail(everyTypeForm()));
    // The fixed seed 7 makes the random streams the same on every run.
    QRandomGenerator random(7);
    int readable = 0;
    // i starts at 4 so the signature stays intact. Bits 0, 3 and 7 of every later byte are
    // flipped, one per copy. Copies that fail to read are skipped, and those that read must
    // round-trip.
    for (qsizetype i = 4; i < stream.size(); ++i) {
        for (int bit : {0, 3, 7}) {
            QByteArray damaged = stream;
            damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
            const FormReadResult read = readForm(damaged);
            if (!read.ok())
                continue;
            ++readable;
            // Whatever reads in full writes, prints and parses back to the same bytes.
            const Result<QByteArray> again = writeForm(read.root);
            ASSERT_TRUE(again) << again.error().toStdString();
            EXPECT_EQ(readForm(*again).root, read.root);
            EXPECT_EQ(writeOrFail(parseOrFail(printForm(read.root))), *again);
        }
    }
    // At least one damaged stream must still read, or the round-trip checks above would have
    // tested nothing.
    EXPECT_GT(readable, 0);
    for (int i = 0; i < 2000; ++i) {
        // Each random stream has 0 to 199 bytes after the signature. Odd rounds use bytes below
        // 24, which lie near the type codes 0 to 21, and even rounds use any byte. Only the
        // absence of a crash matters, so the results are ignored.
        QByteArray bytes = "TPF0" + QByteArray(random.bounded(200), '\0');
        for (qsizetype j = 4; j < bytes.size(); ++j)
            bytes[j] = static_cast<char>(random.bounded(i % 2 ? 24 : 256));
        readForm(bytes);
    }
}

TEST(FormReader, DeepNestingAndHugeLengthsAreRefused) {
    // 200000 levels is the depth each nesting case builds, and each case must fail with the text
    // in its row.
    const int deep = 200000;
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"lists", Stream().sstr("T").sstr("").prop("P", 1).raw(QByteArray(deep, '\x01')).bytes,
         "nested deeper"},
        {"objects",
         [&] {
             Stream s;
             // The root's properties end at once, and each appended header with its 0 is read as a
             // child of the one before it, so every object nests one level deeper.
             s.sstr("T").sstr("").u8(0);
             for (int i = 0; i < deep; ++i)
                 s.sstr("T").sstr("").u8(0);
             return s.bytes;
         }(),
         "nested deeper"},
        {"collections",
         [&] {
             Stream s;
             s.sstr("T").sstr("").prop("P", 14);
             // Each item marker 1 followed by a property of type 14 opens a further collection
             // inside the item.
             for (int i = 0; i < deep; ++i)
                 s.u8(1).prop("P", 14);
             return s.bytes;
         }(),
         "nested deeper"},
        {"binary length", Stream().sstr("T").sstr("").prop("P", 10).le<qint32>(0x7FFFFFFF).bytes,
         "runs past the end"},
        {"negative length", Stream().sstr("T").sstr("").prop("P", 12).le<qint32>(-1).bytes,
         "negative length"},
        {"wide length", Stream().sstr("T").sstr("").prop("P", 18).le<qint32>(0x40000000).bytes,
         "runs past the end"},
        {"unknown type", Stream().sstr("T").sstr("").prop("P", 22).bytes, "unknown value type 22"},
        {"no signature", QByteArray("TPF1\x01T\0\0\0", 9), "TPF0"},
        {"name not UTF-8", Stream().sstr("T").sstr("\xFF").u8(0).u8(0).bytes, "not UTF-8"},
        {"no class", Stream().u8(0xF1).sstr("").sstr("x").u8(0).u8(0).bytes, "without a class"},
        {"item without list", Stream().sstr("T").sstr("").prop("P", 14).u8(6).bytes, "not a list"},
        {"position not integer", Stream().u8(0xF2).u8(6).sstr("x").sstr("T").bytes,
         "not an integer"},
    };
    for (const auto& c : cases) {
        const FormReadResult read = readForm(c.bytes);
        EXPECT_FALSE(read.ok()) << c.what;
        EXPECT_TRUE(read.error.contains(QLatin1StringView(c.message)))
            << c.what << ": " << read.error.toStdString();
    }

    // Many small values are capped before they become a huge tree.
    Stream many;
    // Byte 0x0D is type code 13 (nil). kMaxNodes + 10 of them in a single list exceed the node cap
    // even though nothing nests.
    many.sstr("T").sstr("").prop("P", 1).raw(QByteArray(form::kMaxNodes + 10, '\x0D')).u8(0);
    EXPECT_TRUE(readForm(many.bytes).error.contains(u"more than"));
}

TEST(FormWriter, RefusesTreesTheStreamCannotCarry) {
    const auto object = [](const char* className) {
        FormObject o;
        o.className = QString::fromLatin1(className);
        return o;
    };
    // A 256-character name needs more than the one length byte a short string has. A null cannot
    // sit in a list because type code 0 ends the list. The chain under deep goes kMaxNesting
    // children below the root.
    FormObject noClass = object("");
    FormObject longName = object("T");
    longName.name = QString(256, u'n');
    FormObject nullInList = object("T");
    nullInList.properties = {{"P", FormValue::list({FormValue::null()})}};
    FormObject positionWithoutFlag = object("T");
    positionWithoutFlag.prefix = 0;
    positionWithoutFlag.childPos = FormValue::integer(1);
    FormObject longClass = object("");
    longClass.className = QString(240, u'T');
    FormObject deep = object("T");
    FormObject* at = &deep;
    for (int i = 0; i < form::kMaxNesting; ++i) {
        at->children.push_back(object("T"));
        at = &at->children.back();
    }
    for (const FormObject* bad :
         {&noClass, &longName, &nullInList, &positionWithoutFlag, &longClass, &deep}) {
        const Result<QByteArray> written = writeForm(*bad);
        // Each tree must be refused with a non-empty message.
        EXPECT_FALSE(written);
        EXPECT_FALSE(written.error().isEmpty());
    }
}
