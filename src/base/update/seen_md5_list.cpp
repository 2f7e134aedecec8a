/*
 * Reads, queries and rewrites the seen-MD5 list. fromBytes picks the encoding from a leading
 * byte-order mark, falls back to the ANSI code page, decodes the text and splits it into lines;
 * toBytes reverses this with the same mark and CR LF after every line. record chains load,
 * contains, add and save, so the file is rewritten only when at least one new non-empty MD5 was
 * added. save goes through a temporary file, so a failed write leaves the old list in place.
 */
#include "update/seen_md5_list.h"

#include "codec/ansi_text.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qor {

namespace {

constexpr QByteArrayView kUtf8Mark = "\xEF\xBB\xBF";
constexpr QByteArrayView kUtf16LEMark = "\xFF\xFE";
constexpr QByteArrayView kUtf16BEMark = "\xFE\xFF";

// Lines end at CR LF, at a lone CR or at a lone LF; a break at the very end adds no empty line.
QStringList splitLines(QStringView text) {
    // Example: "a\r\nb\n" gives "a" at the CR (the LF after it is skipped) and "b" at the final
    // LF, which leaves start at the end so no empty line follows; "a\n\nb" keeps the empty middle
    // line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.sliced(start).toString());
    return lines;
}

QString decode(QByteArrayView bytes, QStringConverter::Encoding encoding) {
    // Stateless: the whole buffer is decoded in one call, so no partial sequence is carried
    // between calls.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray encode(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace

SeenMd5List SeenMd5List::fromBytes(QByteArrayView bytes) {
    SeenMd5List list;
    QString text;
    // The UTF-8 mark is tested first, then UTF-16 LE, then UTF-16 BE; the mark itself is cut off
    // before decoding so it never becomes part of the first line.
    if (bytes.startsWith(kUtf8Mark)) {
        list.encoding_ = Encoding::Utf8;
        text = decode(bytes.sliced(kUtf8Mark.size()), QStringConverter::Utf8);
    } else if (bytes.startsWith(kUtf16LEMark)) {
        list.encoding_ = Encoding::Utf16LE;
        text = decode(bytes.sliced(kUtf16LEMark.size()), QStringConverter::Utf16LE);
    } else if (bytes.startsWith(kUtf16BEMark)) {
        list.encoding_ = Encoding::Utf16BE;
        text = decode(bytes.sliced(kUtf16BEMark.size()), QStringConverter::Utf16BE);
    } else {
        // Without a mark encoding_ keeps its default, Ansi, so the file is written back the same
        // way.
        text = fromAnsi(bytes);
    }
    list.lines_ = splitLines(text);
    return list;
}

Result<SeenMd5List> SeenMd5List::load(const QString& fileName) {
    QFile file(fileName);
    // A missing file yields an empty Ansi list, so record creates new files in the ANSI code page.
    if (!file.exists())
        return SeenMd5List();
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll does not report failure itself; the device error is checked so a partial read is not
    // taken as the whole list.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    return fromBytes(bytes);
}

bool SeenMd5List::contains(QStringView md5) const {
    // A linear scan per call; comparison ignores case but not surrounding spaces, so " abc" does
    // not match "abc".
    for (const QString& line : lines_)
        if (line.compare(md5, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray SeenMd5List::toBytes() const {
    QString text;
    for (const QString& line : lines_)
        text += line + QStringLiteral("\r\n");
    switch (encoding_) {
    case Encoding::Utf8:
        return kUtf8Mark.toByteArray() + encode(text, QStringConverter::Utf8);
    case Encoding::Utf16LE:
        return kUtf16LEMark.toByteArray() + encode(text, QStringConverter::Utf16LE);
    case Encoding::Utf16BE:
        return kUtf16BEMark.toByteArray() + encode(text, QStringConverter::Utf16BE);
    case Encoding::Ansi:
        break;
    }
    return toAnsi(text);
}

Status SeenMd5List::record(const QString& fileName, const QStringList& md5s) {
    Result<SeenMd5List> list = load(fileName);
    if (!list)
        return fail(list.error());
    bool added = false;
    // After add, contains sees the new entry, so an MD5 repeated in md5s is added once; empty
    // strings are skipped.
    for (const QString& md5 : md5s) {
        if (md5.isEmpty() || list->contains(md5))
            continue;
        list->add(md5);
        added = true;
    }
    // Nothing added means nothing written: an existing file stays byte for byte, and a missing one
    // is not created.
    return added ? list->save(fileName) : Status();
}

Status SeenMd5List::save(const QString& fileName) const {
    QSaveFile file(fileName);
    const QByteArray bytes = toBytes();
    // commit is reached only after a complete write; otherwise the temporary file is discarded and
    // the old file stays.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
}

} // namespace qor
