/*
 * Tests the text form of a form tree: parseFormText and its parseOrFail wrapper read hand-written
 * text into FormObject trees, printForm and quoteFormString write them back, and a failure comes
 * back in a Result whose message gives a 1-based line and column. Several tests print a tree and
 * parse it again, comparing whole FormObjects, so the printer and the parser check each other. The
 * nesting test also sends the deepest accepted tree through writeOrFail and readOrFail, tying the
 * binary writer and reader to the same depth.
 */
#include "form_fixture.h"

#include "form/form_names.h"

using namespace qor;
using namespace qor::test;

TEST(FormText, AcceptsTheUsualHandWrittenForms) {
    // Keywords match without regard to case (OBJECT, End, true), // starts a comment running to
    // the line's end, $ marks hex, and + joins string pieces across lines; a #$ code straight
    // after a quoted piece adds one character, so 'b'#$4E2D contributes the 中 checked below.
    const FormObject root = parseOrFail(QStringLiteral("\xFEFF// a comment\n"
                                                       "OBJECT Main: TuForm\n"
                                                       "  Color = $00FF80  // hex\n"
                                                       "  Neg = -$10\n"
                                                       "  Caption = 'a' +\n"
                                                       "    'b'#$4E2D + '文'\n"
                                                       "  Exp = 1e3\n"
                                                       "  Font.Style = [ fsBold ,fsItalic ]\n"
                                                       "  Flag = true\n"
                                                       "  object Child: TuLable\n"
                                                       "  End\n"
                                                       "end"));
    EXPECT_EQ(root.property(u"Color")->toInteger(), 0x00FF80);
    // The minus sign applies to a hex number too: -$10 reads as -16.
    EXPECT_EQ(root.property(u"Neg")->toInteger(), -16);
    EXPECT_EQ(root.property(u"Caption")->toString(), u"ab中文");
    // A number with an exponent but no point is still Extended, not an integer; 1e3 gives 1000.0.
    EXPECT_EQ(root.property(u"Exp")->type(), FormValueType::Extended);
    EXPECT_EQ(root.property(u"Exp")->toDouble(), 1000.0);
    // true is kept as a value type of its own, True, not as a boolean holding a value.
    EXPECT_EQ(root.property(u"Flag")->type(), FormValueType::True);
    EXPECT_EQ(root.children.size(), 1u);
}

TEST(FormText, PrintsTheUsualLayout) {
    FormObject root;
    root.className = QStringLiteral("TuForm");
    root.name = QStringLiteral("Main");
    root.properties = {
        {"Caption", FormValue::text(QStringLiteral("登录 it's"))},
        {"Items", FormValue::list({FormValue::text("a"), FormValue::integer(1)})},
        {"Data", FormValue::binary(QByteArray(40, '\xAB'))},
        {"Files",
         FormValue::collection({CollectionItem{std::nullopt, {{"Path", FormValue::text("p")}}}})},
    };
    FormObject child;
    child.className = QStringLiteral("TuLable");
    child.name = QStringLiteral("L");
    root.children.push_back(child);
    // The printer keeps property order, indents two spaces per level, doubles a quote inside a
    // string and closes a list or collection on its last line. It writes the 40 binary bytes as 80
    // hex digits, 64 on the first line and 16 on the second, so 32 bytes per line.
    EXPECT_EQ(printForm(root).toStdString(),
              "object Main: TuForm\n"
              "  Caption = '登录 it''s'\n"
              "  Items = (\n"
              "    'a'\n"
              "    1)\n"
              "  Data = {\n"
              "    ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB\n"
              "    ABABABABABABABAB}\n"
              "  Files = <\n"
              "    item\n"
              "      Path = 'p'\n"
              "    end>\n"
              "  object L: TuLable\n"
              "  end\n"
              "end\n");
}

// Readable characters stay inside quotes and the rest become decimal #codes: CR LF as #13#10,
// U+3000 as #12288. An empty string still prints as ''.
TEST(FormText, QuotedTextsShowReadableCharactersAndCodeTheRest) {
    const struct {
        QString text;
        const char* quoted;
    } cases[] = {
        {QStringLiteral("青云志 登录器"), "'青云志 登录器'"},
        {QStringLiteral("a\r\nb"), "'a'#13#10'b'"},
        {QStringLiteral("全角\u3000空格"), "'全角'#12288'空格'"}, // an invisible blank
        {QStringLiteral("e\u0301"), "'e\u0301'"},                 // a mark after a letter
        {QStringLiteral("\u0301e"), "#769'e'"},                   // ... not on its own
        {QStringLiteral("\u200Bx"), "#8203'x'"},                  // a format character
        {QStringLiteral("\uE000"), "#57344"},                     // private use
        {QStringLiteral("\U0001F600!"), "'\U0001F600!'"},         // beyond 16 bits
        {QString(QChar(0xD800)) + u'x', "#55296'x'"},             // a lone surrogate
        {QString(), "''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoteFormString(c.text), QString::fromUtf8(c.quoted)) << c.quoted;
        // Whatever the spelling, the parser reads the same text back.
        FormObject root;
        root.className = QStringLiteral("T");
        root.properties = {{"P", FormValue::text(c.text)}};
        // Printing then parsing must give an equal tree, so every #code spelling above, the lone
        // surrogate's included, has to read back as the original character.
        EXPECT_EQ(parseOrFail(printForm(root)), root) << c.quoted;
    }
}

TEST(FormText, ErrorsNameTheLineAndColumn) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1, column 1: a form starts with \"object\""},
        {"object A: T\n  P = 'open\nend", "line 2, column 12: a string is not closed"},
        {"object A: T\n  P = {0G}\nend", "line 2, column 9: binary data holds 'G'"},
        {"object A: T\n  P = {ABC}\nend", "odd number"},
        {"object A: T\n  P = 1\n", "line 3, column 1: a property name expected"},
        {"object A: T\n  P 1\nend", "line 2, column 5: '=' expected"},
        {"object A: T\nend\nobject", "text after the root object's end"},
        {"object A: T\n  P = 99999999999999999999\nend", "does not fit 64 bits"},
        {"object A: T\n  P = !int8 300\nend", "range of !int8"},
        {"object A: T\n  P = !str '\xF0\x9F\x98\x80'\nend", "outside the ANSI code page"},
        {"object A: T\n  P = !bogus 1\nend", "unknown type tag !bogus"},
        {"object A: T\n  P = !ext {00}\nend", "wrong number of bytes"},
        {"object A: T\n  P = !wstr {000}\nend", "odd number"},
        {"object A: T\n  P = (Null)\nend", "Null cannot stand inside a list"},
        {"object A: T\n  P = 1.5c\nend", "currency"},
        {"object A: T\n  P = 12abc\nend", "runs into letters"},
        {"object A: T\n  P = <thing>\nend", "\"item\" or '>' expected"},
        {"object A: T\n  P = @'x.png'\nend", "need the text's folder"},
        {"object !flags 2 A: T\nend", "does not match"},
        {"object A: ''\nend", "without a class name"},
        {"object A: T [1.5]\nend", "32-bit integer expected"},
        {"object A: T\n  object B: T\n  end\n  P = 1\nend", "\"end\" of A expected"},
    };
    for (const auto& c : cases) {
        const Result<FormObject> parsed = parseFormText(QString::fromUtf8(c.text));
        // Columns are 1-based. The line "  P = 'open" has 11 characters, so column 12 is the end
        // of the line, where the string is still open. In "  P = {0G}", column 9 is the G itself.
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_TRUE(parsed.error().contains(QString::fromUtf8(c.error)))
            << c.text << "\n  gave: " << parsed.error().toStdString();
    }
}

// A depth limit turns 100000 levels of lists, of collection items or of unclosed objects into a
// "nested deeper" error rather than recursion deep enough to run out of stack.
TEST(FormText, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    for (const QString& open : {QStringLiteral("("), QStringLiteral("<item P = ")}) {
        QString text = QStringLiteral("object A: T\n  P = ");
        for (int i = 0; i < 100000; ++i)
            text += open;
        const Result<FormObject> parsed = parseFormText(text);
        EXPECT_TRUE(parsed.error().contains(u"nested deeper")) << parsed.error().toStdString();
    }
    QString objects;
    for (int i = 0; i < 100000; ++i)
        objects += QStringLiteral("object A: T\n");
    EXPECT_TRUE(parseFormText(objects).error().contains(u"nested deeper"));

    // The deepest text the parser takes, the writer and reader take too.
    QString deepest = QStringLiteral("object A: T\n  P = ");
    // Starting at 1 gives kMaxNesting - 1 opening parens inside the root object, the deepest text
    // the parser accepts.
    for (int i = 1; i < form::kMaxNesting; ++i)
        deepest += u'(';
    deepest += QString(form::kMaxNesting - 1, u')') + QStringLiteral("\nend");
    const FormObject root = parseOrFail(deepest);
    // The binary round trip of that tree must succeed, so the writer and reader must take at least
    // the parser's depth.
    EXPECT_EQ(readOrFail(writeOrFail(root)), root);
}
