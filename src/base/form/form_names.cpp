/*
 * Decides how the text form treats a word: whether it can be written without quotes, and whether
 * it is one of the reserved words, compared without regard to case.
 */
#include "form/form_names.h"

namespace qor::form {

namespace {

bool isPart(QStringView part) {
    // isLetter accepts any Unicode letter, not only ASCII.
    if (part.isEmpty() || !(part.front().isLetter() || part.front() == u'_'))
        return false;
    for (QChar c : part)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

bool isOneOf(QStringView word, std::initializer_list<const char16_t*> words) {
    for (const char16_t* candidate : words)
        if (word.compare(QStringView(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool isIdentifier(QStringView text, bool dots) {
    if (!dots)
        return isPart(text);
    for (QStringView part : text.tokenize(u'.'))
        if (!isPart(part))
            return false;
    // Empty parts from a leading or doubled dot fail above; an empty text and one ending in a dot
    // are refused here.
    return !text.isEmpty() && !text.endsWith(u'.');
}

bool isValueKeyword(QStringView word) {
    return isOneOf(word, {u"True", u"False", u"nil", u"Null"});
}

bool isKeyword(QStringView word) {
    return isValueKeyword(word) ||
           isOneOf(word, {u"object", u"inherited", u"inline", u"end", u"item"});
}

} // namespace qor::form
