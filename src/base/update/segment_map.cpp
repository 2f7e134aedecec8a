/*
 * Keeps the byte ranges a download has in its file as a sorted, merged list, and serialises it
 * with url, validator and total as one compact JSON line that carries an MD5 of its own body.
 * fromBytes accepts that line only when the format tag, the check and every number agree, so a
 * torn or edited file yields nothing. saveSegmentMap replaces the file in one step, and
 * loadSegmentMap also refuses a map written for another address.
 */
#include "update/segment_map.h"

#include "codec/md5_digest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace qor {

namespace {

constexpr QStringView kFormat = u"qor-segments 1";

// This object is what the check hashes; QJsonObject keeps its keys sorted, so writer and reader
// serialise the same fields to the same bytes.
QJsonObject body(const SegmentMap& map) {
    QJsonArray spans;
    for (const ByteSpan& span : map.done())
        spans.append(QJsonArray{double(span.first), double(span.end)});
    return {{"format", kFormat.toString()},
            {"url", map.url},
            {"validator", QString::fromLatin1(map.validator)},
            {"total", double(map.total)},
            {"done", spans}};
}

// Whole numbers only, within what a double holds exactly.
std::optional<qint64> whole(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Rejects negatives, fractions (3.5 turns into 3, and 3.0 != 3.5), values above 2^52 and NaN,
    // for which every comparison but != is false.
    if (number < 0 || number > double(qint64(1) << 52) || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

} // namespace

// Ignores empty or inverted spans, then sorts by start and merges overlapping or touching spans:
// {0,10},{10,20},{15,30} become {0,30}, while {0,10},{11,20} stay apart.
void SegmentMap::add(ByteSpan span) {
    if (span.size() <= 0)
        return;
    done_.append(span);
    std::sort(done_.begin(), done_.end(),
              [](const ByteSpan& a, const ByteSpan& b) { return a.first < b.first; });
    QList<ByteSpan> merged;
    for (const ByteSpan& next : std::as_const(done_)) {
        if (!merged.isEmpty() && next.first <= merged.last().end)
            merged.last().end = std::max(merged.last().end, next.end);
        else
            merged.append(next);
    }
    done_ = merged;
}

qint64 SegmentMap::doneBytes() const {
    qint64 bytes = 0;
    for (const ByteSpan& span : done_)
        bytes += span.size();
    return bytes;
}

qint64 SegmentMap::prefix() const {
    // Only a span starting at byte 0 counts, so a map holding only {5,10} has prefix 0.
    return !done_.isEmpty() && done_.first().first == 0 ? done_.first().end : 0;
}

// Gaps between the spans plus the tail to total: with total 100 and done {0,30},{50,60} the result
// is {30,50},{60,100}.
QList<ByteSpan> SegmentMap::missing() const {
    QList<ByteSpan> gaps;
    qint64 at = 0;
    for (const ByteSpan& span : done_) {
        if (span.first > at)
            gaps.append({at, span.first});
        at = span.end;
    }
    if (at < total)
        gaps.append({at, total});
    return gaps;
}

QByteArray SegmentMap::toBytes() const {
    QJsonObject object = body(*this);
    // The check is the MD5 of the compact body without a check field; it is then inserted and the
    // whole object is written with a trailing newline.
    const QByteArray canonical = QJsonDocument(object).toJson(QJsonDocument::Compact);
    object.insert("check", md5Hex(canonical));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<SegmentMap> SegmentMap::fromBytes(QByteArrayView bytes) {
    QJsonParseError error;
    QJsonObject object = QJsonDocument::fromJson(bytes.toByteArray(), &error).object();
    // A document that is not an object gives an empty object, which fails the format test just
    // like a parse error does.
    if (error.error != QJsonParseError::NoError || object.value("format") != kFormat.toString())
        return std::nullopt;
    // take removes the check, so the hash is recomputed over exactly the fields it was computed
    // over when written.
    const QString check = object.take("check").toString();
    if (check != md5Hex(QJsonDocument(object).toJson(QJsonDocument::Compact)))
        return std::nullopt;
    SegmentMap map;
    map.url = object.value("url").toString();
    map.validator = object.value("validator").toString().toLatin1();
    const std::optional<qint64> total = whole(object.value("total"));
    // A map must name an address and a validator and have a positive total, or it is not used.
    if (map.url.isEmpty() || map.validator.isEmpty() || !total || *total <= 0)
        return std::nullopt;
    map.total = *total;
    qint64 at = 0;
    for (const QJsonValue& value : object.value("done").toArray()) {
        const QJsonArray pair = value.toArray();
        const std::optional<qint64> first = whole(pair.at(0));
        const std::optional<qint64> end = whole(pair.at(1));
        // at() past the end gives an undefined value that whole rejects, and the size test rejects
        // extra elements; spans must be non-empty, within total and in increasing order without
        // overlap (they may touch).
        if (pair.size() != 2 || !first || !end || *first < at || *end <= *first || *end > map.total)
            return std::nullopt;
        map.done_.append({*first, *end});
        at = *end;
    }
    return map;
}

Status saveSegmentMap(const QString& path, const SegmentMap& map) {
    QSaveFile file(path);
    // write returns -1 on error; commit is reached only when open and write succeeded, otherwise
    // the old map stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(map.toBytes()) < 0 || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

std::optional<SegmentMap> loadSegmentMap(const QString& path, const QString& url) {
    QFile file(path);
    // A file over 1 MiB is refused before it is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return std::nullopt;
    std::optional<SegmentMap> map = SegmentMap::fromBytes(file.readAll());
    // A map for a different address is ignored, so a changed address starts over from nothing.
    if (!map || map->url != url)
        return std::nullopt;
    return map;
}

} // namespace qor
