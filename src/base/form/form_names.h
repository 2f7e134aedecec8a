// Rules shared by the binary reader and writer and the text parser and printer.
#pragma once

#include <QString>

namespace qor::form {

inline constexpr char kSignature[] = "TPF0";
inline constexpr int kSignatureSize = 4;

// Objects, lists, collections and collection items nested deeper than this are refused, so that
// a hostile stream cannot exhaust the stack.
inline constexpr int kMaxNesting = 100;
// Objects, properties and values of one stream; keeps a small hostile stream from expanding
// into a huge tree.
inline constexpr qsizetype kMaxNodes = 1 << 18;

// A name that the text form writes without quotes: a letter or '_', then letters, digits and
// '_'; with `dots`, such parts joined by single dots ("Font.Name").
bool isIdentifier(QStringView text, bool dots);
// The words with a meaning of their own in the text form (object, end, True, nil...).
bool isKeyword(QStringView word);
// Value words: True, False, nil, Null.
bool isValueKeyword(QStringView word);

} // namespace qor::form
