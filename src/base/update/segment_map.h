// What a download has fetched so far, kept beside its file so that a launcher stopped at any
// moment (killed, or the machine off) continues where it was: the address, the content's
// validator and length, and the byte ranges that are in the file. A map that is damaged,
// inconsistent or of another address is never trusted.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qor {

struct ByteSpan {
    qint64 first = 0;
    qint64 end = 0; // one past the last byte
    qint64 size() const { return end - first; }
    bool operator==(const ByteSpan&) const = default;
};

class SegmentMap {
public:
    QString url;
    QByteArray validator; // If-Range value of the content the file holds bytes of
    qint64 total = 0;     // the content's length

    // The spans in the file, in order, merged.
    const QList<ByteSpan>& done() const { return done_; }
    void add(ByteSpan span);
    qint64 doneBytes() const;
    // Bytes from the start that are all there.
    qint64 prefix() const;
    // What is still to fetch, in order.
    QList<ByteSpan> missing() const;
    bool complete() const { return total > 0 && prefix() == total; }

    QByteArray toBytes() const;
    // Nothing when the bytes are damaged or do not add up.
    static std::optional<SegmentMap> fromBytes(QByteArrayView bytes);

    // The map of a download's file.
    static QString pathFor(const QString& file) { return file + QStringLiteral(".qor-segments"); }

private:
    QList<ByteSpan> done_;
};

// Written whole or not at all.
Status saveSegmentMap(const QString& path, const SegmentMap& map);
// The map at `path` for `url`; nothing when it is missing, damaged or of another address.
std::optional<SegmentMap> loadSegmentMap(const QString& path, const QString& url);

} // namespace qor
