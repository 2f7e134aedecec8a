/*
 * Checks that the text notation survives round trips: everyTypeForm parsed, written, read and
 * printed must give the same tree, bytes and text. Further tests pin the value type and text that
 * each notation yields, and the object prefixes. Floats, integers and strings with no plain text
 * form must print as tagged bytes that parse back exactly. Parse and print options turn @'path'
 * references into file bytes and back into file names.
 */
#include "form_fixture.h"

#include "codec/ansi_text.h"
#include "form/extended_float.h"

#include <QtEndian>

using namespace qor;
using namespace qor::test;

namespace {

// When the property is missing it records a failure and returns a static default value, so the
// chained calls in the tests still run.
const FormValue& valueOf(const FormObject& object, const char* name) {
    const FormValue* value = object.property(QString::fromLatin1(name));
    EXPECT_TRUE(value) << name;
    static const FormValue none;
    return value ? *value : none;
}

} // namespace

TEST(FormRoundTrip, TextBinaryTextAndBinaryTextBinaryAreExact) {
    const FormObject parsed = parseOrFail(everyTypeForm());
    const QByteArray binary = writeOrFail(parsed);

    // binary -> tree -> binary
    const FormObject read = readOrFail(binary);
    // Equality with the parsed tree shows that writer and reader together lose nothing from the
    // text.
    EXPECT_EQ(read, parsed);
    EXPECT_EQ(writeOrFail(read), binary);

    // binary -> text -> binary, and the printed text is stable
    const QString printed = printForm(read);
    const FormObject reparsed = parseOrFail(printed);
    EXPECT_EQ(writeOrFail(reparsed), binary) << printed.toStdString();
    // Printing the reparsed tree must give the same text again.
    EXPECT_EQ(printForm(reparsed), printed);
}

TEST(FormRoundTrip, ValuesKeepTheirTypesAndTexts) {
    const FormObject root = parseOrFail(everyTypeForm());
    const struct {
        const char* name;
        FormValueType type;
    } types[] = {
        {"Left", FormValueType::Int8},         {"Top", FormValueType::Int8},
        {"Width", FormValueType::Int16},       {"Height", FormValueType::Int32},
        {"Tag", FormValueType::Int32},         {"Big", FormValueType::Int64},
        {"Small64", FormValueType::Int64},     {"Ratio", FormValueType::Extended},
        {"Precise", FormValueType::Extended},  {"Scale", FormValueType::Single},
        {"Weight", FormValueType::Double},     {"Stamp", FormValueType::Date},
        {"Price", FormValueType::Currency},    {"Caption", FormValueType::UTF8String},
        {"Title", FormValueType::WString},     {"Mixed", FormValueType::UTF8String},
        {"WideAscii", FormValueType::WString}, {"Ansi", FormValueType::String},
        {"LongAnsi", FormValueType::LString},  {"Empty", FormValueType::String},
        {"URLKind", FormValueType::Ident},     {"Odd", FormValueType::Ident},
        {"Visible", FormValueType::True},      {"Enabled", FormValueType::False},
        {"OnClick", FormValueType::Nil},       {"Nothing", FormValueType::Null},
        {"Font.Style", FormValueType::Set},    {"Data", FormValueType::Binary},
        {"Items", FormValueType::List},        {"EmbeddedFiles", FormValueType::Collection},
    };
    for (const auto& [name, type] : types)
        EXPECT_EQ(valueOf(root, name).type(), type) << name;

    EXPECT_EQ(valueOf(root, "Caption").toString(), QStringLiteral("Qor 登录器"));
    EXPECT_EQ(valueOf(root, "Title").toString(), QStringLiteral("青云志"));
    EXPECT_EQ(valueOf(root, "Mixed").toString(), QStringLiteral("The 青云 launcher"));
    EXPECT_EQ(valueOf(root, "Mixed").bytes(), QStringLiteral("The 青云 launcher").toUtf8());
    EXPECT_EQ(valueOf(root, "Ansi").bytes(), QByteArray("\xD6\xD0\xCE\xC4")); // GBK
    EXPECT_EQ(valueOf(root, "Ansi").toString(), QStringLiteral("中文"));
    EXPECT_EQ(valueOf(root, "BadAnsi").bytes(), QByteArray("\xFF"));
    EXPECT_EQ(valueOf(root, "Quote").toString(), QStringLiteral("it's\r\ntwo lines"));
    EXPECT_EQ(valueOf(root, "Top").toInteger(), -20);
    EXPECT_EQ(valueOf(root, "Big").toInteger(), 9000000000);
    EXPECT_EQ(valueOf(root, "Ratio").toDouble(), 1.5);
    // Precise keeps its ten raw bytes, which no double holds exactly, so they survive only as
    // Extended bytes.
    EXPECT_FALSE(extended::isExactDouble(valueOf(root, "Precise").bytes()));
    // 0.1s is stored as a float, so it equals double(0.1f) and not 0.1.
    EXPECT_EQ(valueOf(root, "Scale").toDouble(), double(0.1f));
    // 15000c is in ten-thousandths, so it reads back as 1.5.
    EXPECT_EQ(valueOf(root, "Price").toDouble(), 1.5);
    EXPECT_EQ(valueOf(root, "Font.Style").setElements(), QStringList({"fsBold", "fsItalic"}));

    const std::vector<CollectionItem>& files = valueOf(root, "EmbeddedFiles").collectionItems();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_FALSE(files[0].index);
    EXPECT_EQ(findProperty(files[0].properties, u"FileName")->value.toString(), u"库.dll");
    EXPECT_EQ(findProperty(files[0].properties, u"Path")->value.toString(), u"$\\sub\\");
    ASSERT_TRUE(files[1].index);
    EXPECT_EQ(files[1].index->toInteger(), 300);

    // The seven children cover, in order: a [2] position, inherited, inline, both flags, !flags 8
    // as a raw prefix, a class with no name, and quoted name and class.
    ASSERT_EQ(root.children.size(), 7u);
    EXPECT_EQ(root.children[0].prefix, quint8(FormObject::ChildPos));
    EXPECT_EQ(root.children[0].childPos->toInteger(), 2);
    // The lowercase "caption" still finds Caption, so the lookup must ignore case.
    EXPECT_EQ(root.children[0].property(u"caption")->toString(), u"开始");
    EXPECT_EQ(root.children[1].prefix, quint8(FormObject::Inherited));
    EXPECT_EQ(root.children[2].prefix, quint8(FormObject::Inline));
    EXPECT_EQ(root.children[3].prefix, quint8(FormObject::Inherited | FormObject::Inline));
    EXPECT_EQ(root.children[4].prefix, quint8(8));
    EXPECT_FALSE(root.children[5].prefix);
    EXPECT_TRUE(root.children[5].name.isEmpty());
    EXPECT_EQ(root.children[6].name, u"odd name");
    EXPECT_EQ(root.children[6].className, u"T Class");
}

// Builds values that a plain decimal or quoted text cannot spell: a signalling NaN, infinity,
// negative zero, a subnormal in Extended, the qint64 minimum as currency and as integer, and a
// lone surrogate. Each must print in a form that parses back to the same binary.
TEST(FormRoundTrip, FloatsThatNoPlainNumberHoldsArePrintedAsTaggedBytes) {
    FormObject root;
    root.className = QStringLiteral("TX");
    QByteArray nan(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(0x7FA00001u, nan.data()); // a signalling NaN with a payload
    root.properties = {
        {QStringLiteral("A"), *FormValue::real(FormValueType::Single, nan)},
        {QStringLiteral("B"), FormValue::doubleValue(std::numeric_limits<double>::infinity())},
        {QStringLiteral("C"), FormValue::date(-0.0)},
        {QStringLiteral("D"), FormValue::extended(5e-324)},
        {QStringLiteral("E"), FormValue::currency(std::numeric_limits<qint64>::min())},
        {QStringLiteral("F"), FormValue::integer(std::numeric_limits<qint64>::min())},
        {QStringLiteral("G"), FormValue::wide(QString(QChar(0xD800)) + u'x')},
    };
    const QByteArray binary = writeOrFail(root);
    const QString text = printForm(root);
    // The hex is the NaN's little-endian bytes, 0x7FA00001 written as 01 00 A0 7F.
    EXPECT_TRUE(text.contains(u"A = !single {0100A07F}")) << text.toStdString();
    EXPECT_EQ(writeOrFail(parseOrFail(text)), binary) << text.toStdString();
}

TEST(FormRoundTrip, FileReferencesTakeTheBytesOfAFileBesideTheText) {
    FormParseOptions options;
    QStringList asked;
    // readFile records every path it is asked for and answers with the PNG bytes. Paths arrive as
    // written in the text, in order.
    options.readFile = [&](const QString& path) -> Result<QByteArray> {
        asked.append(path);
        return pngBytes();
    };
    const Result<FormObject> parsed = parseFormText(
        u"object F: TuForm\n  Picture.Data = @'images/bg.png'\n  Raw = !str @'x.txt'\nend\n",
        options);
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    EXPECT_EQ(asked, QStringList({"images/bg.png", "x.txt"}));
    EXPECT_EQ(parsed->property(u"Picture.Data")->bytes(), pngBytes());
    // The !str tag keeps the file's bytes as an ANSI String value.
    EXPECT_EQ(parsed->property(u"Raw")->type(), FormValueType::String);

    // A plain reference of an object's property may be stored in another form; a tagged one
    // and the bytes written out stay as they are.
    options.fileValue = [](const FormObject& object, bool isRoot, const QString& property,
                           const QByteArray& bytes) {
        return QStringLiteral("%1 %2 %3 ")
                   .arg(object.className)
                   .arg(isRoot)
                   .arg(property)
                   .toUtf8() +
               bytes;
    };
    const Result<FormObject> stored =
        parseFormText(u"object F: TuForm\n  P = @'a'\n  Q = !str @'b'\n  object B: TuImage\n"
                      u"    Picture.Data = @'c'\n    R = {00}\n  end\nend\n",
                      options);
    ASSERT_TRUE(stored) << stored.error().toStdString();
    EXPECT_EQ(stored->property(u"P")->bytes(), "TuForm 1 P " + pngBytes());
    // Q is tagged, so fileValue is skipped and Q stays a String.
    EXPECT_EQ(stored->property(u"Q")->type(), FormValueType::String);
    EXPECT_EQ(stored->children[0].property(u"Picture.Data")->bytes(),
              "TuImage 0 Picture.Data " + pngBytes());
    // R is inline hex rather than a file, so fileValue never sees it.
    EXPECT_EQ(stored->children[0].property(u"R")->bytes(), QByteArray(1, '\0'));

    // The printer can name files in place of the bytes.
    FormPrintOptions print;
    // The flag returned with the name is true only for R, and a true flag prints !bin before the
    // reference.
    print.binaryFile = [](const FormObject&, const FormProperty& property) {
        return std::optional<FormFileReference>(
            {property.name + QStringLiteral(".png"), property.name == u"R"});
    };
    const QString printed = printForm(*stored, print);
    EXPECT_TRUE(printed.contains(u"Picture.Data = @'Picture.Data.png'")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u"R = !bin @'R.png'")) << printed.toStdString();

    // !bin stores a file's bytes exactly, also where a picture would be converted.
    const Result<FormObject> exact = parseFormText(
        u"object Form1: TuForm\n  object Image1: TuImage\n    Picture.Data = !bin @'p.png'\n"
        u"  end\nend\n",
        options);
    ASSERT_TRUE(exact) << exact.error().toStdString();
    // The !bin tag bypasses fileValue, which would otherwise prefix these bytes with the class,
    // root flag and property name.
    EXPECT_EQ(exact->children[0].property(u"Picture.Data")->bytes(), pngBytes());
}
