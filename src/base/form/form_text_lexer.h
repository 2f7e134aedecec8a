// The tokens of the text form.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor::form {

struct Token {
    enum Kind { End, Identifier, String, Number, Bytes, FileRef, Tag, Punct };
    Kind kind = End;
    QString text;     // identifier, decoded string, number as written, tag word, file path
    QByteArray bytes; // binary data
    QChar punct;
    int line = 1;
    int column = 1;
};

struct TextError {
    int line;
    int column;
    QString message;
};

// Reads one token at a time; throws TextError on text that forms no token.
class Lexer {
public:
    explicit Lexer(QStringView text);

    const Token& peek() const { return current_; }
    Token take();

private:
    Token scan();
    void skipBlanks();
    [[noreturn]] void fail(const QString& message) const;
    QString stringPieces();
    QChar at(qsizetype i) const { return i < text_.size() ? text_[i] : QChar(); }

    QStringView text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    qsizetype lineStart_ = 0;
    Token current_;
};

} // namespace qor::form
