// The seen-MD5 list (DirMd5.txt beside the launcher): one MD5 text per line of every update-list
// entry the launcher has taken, so that each entry is taken once. A file is written back in the
// encoding it was read in (its byte-order mark decides); a new file is in the ANSI code page
// without a mark. Lines end with CR LF.
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

namespace qor {

class SeenMd5List {
public:
    enum class Encoding { Ansi, Utf8, Utf16LE, Utf16BE };

    // A missing file is an empty list in the ANSI code page; one that cannot be read fails.
    static Result<SeenMd5List> load(const QString& fileName);

    // Compared without regard to case.
    bool contains(QStringView md5) const;
    void add(const QString& md5) { lines_.append(md5); }
    const QStringList& lines() const { return lines_; }
    Encoding encoding() const { return encoding_; }

    // The whole file: the byte-order mark of its encoding, then every line ended by CR LF.
    QByteArray toBytes() const;
    // Replaces the file only once the new content is complete.
    Status save(const QString& fileName) const;

    static SeenMd5List fromBytes(QByteArrayView bytes);

    // Adds the MD5s the file does not hold yet and saves it (nothing is written when it holds
    // them all).
    static Status record(const QString& fileName, const QStringList& md5s);

private:
    QStringList lines_;
    Encoding encoding_ = Encoding::Ansi;
};

} // namespace qor
