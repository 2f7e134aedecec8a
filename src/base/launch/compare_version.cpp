/*
 * Compares version texts part by part as integers, after splitting on dots and blanks.
 */
#include "launch/compare_version.h"

#include <QList>

namespace qor {

namespace {

// "1.0 2" has three parts; a run of blanks separates once, while "1..2" keeps its empty part.
QList<QStringView> versionParts(QStringView text) {
    QList<QStringView> parts;
    // "1.0 2" splits into "1" and "0 2", and the blank split turns the second piece into two
    // parts, giving 1, 0, 2; an empty piece from "1..2" adds one empty part so that positions stay
    // aligned.
    for (QStringView piece : text.split(u'.')) {
        const qsizetype before = parts.size();
        for (QStringView word : piece.split(u' ', Qt::SkipEmptyParts))
            if (!word.trimmed().isEmpty())
                parts.append(word.trimmed());
        if (parts.size() == before)
            parts.append(QStringView());
    }
    return parts;
}

int partValue(QStringView part) {
    bool ok = false;
    const int value = part.toInt(&ok);
    // Empty or non-numeric parts become -1, so such parts compare equal to each other.
    return ok ? value : -1;
}

} // namespace

int CompareVersion(QStringView a, QStringView b) {
    const QList<QStringView> left = versionParts(a);
    const QList<QStringView> right = versionParts(b);
    // "1.2.3" against "1.10" gives -2 without comparing any values; "1.10" against "1.9" gives 1,
    // because 10 > 9 as numbers.
    if (left.size() != right.size())
        return -2;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const int x = partValue(left[i]);
        const int y = partValue(right[i]);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

} // namespace qor
