// Any bytes as the end of a package fetched by range. A central directory read from them may
// only hold entries inside the archive, before the directory, none overlapping the next; with
// an odd first byte each entry's range is also fed to the entry writer, which must leave a file
// of the entry's size or nothing at all (no temporary file either).
#include "net/http_response.h"
#include "update/entry_fetch.h"
#include "update/zip_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 kTail = 128 * 1024;
constexpr qint64 kLocalHeader = 30;

void writeEntry(const qor::ZipDirectoryEntry& entry, QByteArrayView archive, const QDir& root) {
    const QString target = root.filePath(QStringLiteral("entry.bin"));
    std::atomic<qint64> received{0};
    const QByteArray tag = "\"v\"";
    qor::EntrySink sink(entry, target, {tag, archive.size()}, received);
    qor::HttpHead head;
    head.status = 206;
    head.headers = {{"ETag", tag},
                    {"Content-Range", "bytes " + QByteArray::number(entry.headerOffset) + '-' +
                                          QByteArray::number(entry.rangeEnd - 1) + '/' +
                                          QByteArray::number(archive.size())}};
    if (!sink.begin(head))
        return;
    QByteArrayView range = archive.sliced(entry.headerOffset, entry.rangeBytes());
    while (!range.isEmpty()) {
        const qsizetype n = std::min<qsizetype>(range.size(), 4093);
        if (!sink.write(range.first(n)))
            break;
        range = range.sliced(n);
    }
    if (sink.install() && QFileInfo(target).size() != entry.size)
        std::abort();
    QFile::remove(target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool write = data[0] % 2 == 1;
    const QByteArrayView archive(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qint64 tailStart = std::max<qint64>(0, archive.size() - kTail);
    const qor::Result<qor::ZipDirectoryPlace> place =
        qor::locateZipDirectory(archive.sliced(tailStart), tailStart, archive.size());
    if (!place)
        return 0;
    if (place->offset < 0 || place->size < 0 || place->offset + place->size > archive.size())
        std::abort();
    const qor::Result<QList<qor::ZipDirectoryEntry>> entries =
        qor::readZipDirectory(archive.sliced(place->offset, place->size), *place);
    if (!entries)
        return 0;
    for (const qor::ZipDirectoryEntry& entry : *entries)
        if (entry.headerOffset < 0 || entry.rangeEnd > place->offset ||
            entry.headerOffset + kLocalHeader + entry.nameBytes + entry.packedSize > entry.rangeEnd)
            std::abort();
    if (!write)
        return 0;
    static QTemporaryDir root;
    if (!root.isValid())
        return 0;
    for (const qor::ZipDirectoryEntry& entry : *entries)
        if (!entry.folder)
            writeEntry(entry, archive, QDir(root.path()));
    if (!QDir(root.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        std::abort(); // a temporary file was left behind
    return 0;
}
