/*
 * Turns form text into tokens for the parser, always one token ahead: the constructor and each
 * take() scan the next token, so peek() shows the token after the last one taken. A scanning error
 * therefore surfaces when the token before it is taken. scan() skips blanks and // comments, then
 * picks the token kind from the first character. line_ and lineStart_ follow every newline, so
 * each token and each TextError carries a 1-based line and column.
 */
#include "form/form_text_lexer.h"

namespace qor::form {

namespace {

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool startsIdentifier(QChar c) {
    return c.isLetter() || c == u'_';
}

bool continuesIdentifier(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// A leading byte order mark is skipped so it is not reported as an unexpected character. The first
// token is scanned at once so peek() is valid right after construction.
Lexer::Lexer(QStringView text) : text_(text) {
    if (text_.startsWith(QChar(0xFEFF)))
        pos_ = 1;
    current_ = scan();
}

Token Lexer::take() {
    Token token = current_;
    current_ = scan();
    return token;
}

// The column counts UTF-16 units from the start of the current line, 1-based: an error at a line's
// first character reports column 1.
void Lexer::fail(const QString& message) const {
    throw TextError{line_, static_cast<int>(pos_ - lineStart_) + 1, message};
}

void Lexer::skipBlanks() {
    while (pos_ < text_.size()) {
        const QChar c = text_[pos_];
        if (c == u'\n') {
            ++line_;
            lineStart_ = ++pos_;
        } else if (c.isSpace()) {
            ++pos_;
        } else if (c == u'/' && at(pos_ + 1) == u'/') {
            while (pos_ < text_.size() && text_[pos_] != u'\n')
                ++pos_;
        } else {
            return;
        }
    }
}

// Quoted pieces and #code characters written next to each other: 'a'#13#10'b'.
QString Lexer::stringPieces() {
    QString text;
    for (;;) {
        if (at(pos_) == u'\'') {
            ++pos_;
            for (;;) {
                // Quoted text cannot span lines or run past the end of the text.
                if (pos_ >= text_.size() || text_[pos_] == u'\n')
                    fail(QStringLiteral("a string is not closed on its line"));
                // Two quotes in a row stand for one quote character: 'it''s' decodes to it's.
                if (text_[pos_] == u'\'') {
                    if (at(pos_ + 1) != u'\'')
                        break;
                    ++pos_;
                }
                text += text_[pos_++];
            }
            ++pos_;
        } else if (at(pos_) == u'#') {
            ++pos_;
            const bool hex = at(pos_) == u'$';
            if (hex)
                ++pos_;
            const qsizetype start = pos_;
            // With no digits after # or #$ the slice is empty, toUInt reports failure and the
            // character is rejected.
            while (hex ? isHex(at(pos_)) : isDigit(at(pos_)))
                ++pos_;
            bool ok = false;
            const uint code = text_.sliced(start, pos_ - start).toUInt(&ok, hex ? 16 : 10);
            if (!ok || code > 0x10FFFF)
                fail(QStringLiteral("a #character needs a code from 0 to 1114111"));
            // Codes above 0xFFFF are added as a surrogate pair, so #$1F600 adds two UTF-16 units
            // to the text.
            if (code > 0xFFFF)
                text += QStringView(QChar::fromUcs4(code));
            else
                text += QChar(static_cast<char16_t>(code));
        } else {
            return text;
        }
    }
}

Token Lexer::scan() {
    skipBlanks();
    Token token;
    token.line = line_;
    token.column = static_cast<int>(pos_ - lineStart_) + 1;
    if (pos_ >= text_.size())
        return token;
    const QChar c = text_[pos_];
    if (startsIdentifier(c)) {
        const qsizetype start = pos_;
        // A dot joins the identifier only when a letter or underscore follows it, so Font.Name is
        // one token while a trailing dot is left for the next scan.
        while (continuesIdentifier(at(pos_)) ||
               (at(pos_) == u'.' && startsIdentifier(at(pos_ + 1))))
            ++pos_;
        token.kind = Token::Identifier;
        token.text = text_.sliced(start, pos_ - start).toString();
    } else if (c == u'\'' || c == u'#') {
        token.kind = Token::String;
        token.text = stringPieces();
    } else if (isDigit(c) || c == u'$' ||
               (c == u'-' && (isDigit(at(pos_ + 1)) || at(pos_ + 1) == u'$'))) {
        // A minus starts a number only when a digit or $ follows it; otherwise it is an unexpected
        // character.
        const qsizetype start = pos_;
        if (c == u'-')
            ++pos_;
        // Hex numbers take no fraction, exponent or suffix.
        if (at(pos_) == u'$') {
            ++pos_;
            while (isHex(at(pos_)))
                ++pos_;
        } else {
            while (isDigit(at(pos_)))
                ++pos_;
            // A fraction needs a digit after the dot, and an exponent needs a digit after e or
            // after its sign. Otherwise the letter is left in place and the check below rejects
            // it, so 1.5e fails.
            if (at(pos_) == u'.' && isDigit(at(pos_ + 1))) {
                ++pos_;
                while (isDigit(at(pos_)))
                    ++pos_;
            }
            if ((at(pos_) == u'e' || at(pos_) == u'E') &&
                (isDigit(at(pos_ + 1)) ||
                 ((at(pos_ + 1) == u'+' || at(pos_ + 1) == u'-') && isDigit(at(pos_ + 2))))) {
                pos_ += 2;
                while (isDigit(at(pos_)))
                    ++pos_;
            }
            // One suffix letter s, c or d in either case may close a decimal number; the parser
            // decides what it means.
            if (QStringView(u"sScCdD").contains(at(pos_)))
                ++pos_;
        }
        // Input such as 12px fails here instead of splitting into a number and an identifier.
        if (continuesIdentifier(at(pos_)))
            fail(QStringLiteral("a number runs into letters"));
        token.kind = Token::Number;
        token.text = text_.sliced(start, pos_ - start).toString();
    } else if (c == u'{') {
        ++pos_;
        QByteArray hex;
        while (at(pos_) != u'}') {
            const QChar h = at(pos_);
            // Past the end at() yields a null character, which is not '}', so only this bounds
            // check ends an unclosed block.
            if (pos_ >= text_.size())
                fail(QStringLiteral("binary data is not closed with }"));
            // Binary data may span lines and hold spaces. Newlines keep the line count right for
            // later tokens.
            if (h == u'\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            } else if (isHex(h)) {
                hex += static_cast<char>(h.unicode());
            } else if (!h.isSpace()) {
                fail(QStringLiteral("binary data holds '%1', not a hexadecimal digit").arg(h));
            }
            ++pos_;
        }
        ++pos_;
        // Every byte needs two digits, so {ABC} is refused.
        if (hex.size() % 2)
            fail(QStringLiteral("binary data has an odd number of hexadecimal digits"));
        token.kind = Token::Bytes;
        token.bytes = QByteArray::fromHex(hex);
    } else if (c == u'@') {
        ++pos_;
        if (at(pos_) != u'\'')
            fail(QStringLiteral("@ is followed by a quoted file name"));
        token.kind = Token::FileRef;
        token.text = stringPieces();
    } else if (c == u'!') {
        const qsizetype start = ++pos_;
        // A tag word holds only ASCII letters and digits. A lone ! yields an empty word, which the
        // parser treats as an unknown tag.
        while (at(pos_).isLetterOrNumber() && at(pos_).unicode() < 0x80)
            ++pos_;
        token.kind = Token::Tag;
        token.text = text_.sliced(start, pos_ - start).toString();
    } else if (QStringView(u"=:,[]()<>+").contains(c)) {
        ++pos_;
        token.kind = Token::Punct;
        token.punct = c;
    } else {
        fail(QStringLiteral("unexpected character '%1'").arg(c));
    }
    return token;
}

} // namespace qor::form
