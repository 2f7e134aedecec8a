// Any bytes as the required-file entries of a .dat: the first byte chooses between the bytes as
// they are and entries built from them, whose directory and file names are made of dots,
// separators, drive colons, "$" and ANSI characters, with stored or zlib data (damaged or not).
// Whatever comes in, nothing may be written outside the game directory.
#include "codec/zlib_stream.h"
#include "launch/required_files_release.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char16_t* kPieces[] = {u"a", u".", u"..", u"\\",    u"/",
                                       u":", u"$", u"资", u"x.zip", u"C:"};

QString name(const std::uint8_t*& at, const std::uint8_t* end) {
    QString text;
    for (int n = at < end ? 1 + *at++ % 6 : 0; n > 0 && at < end; --n)
        text += QString::fromUtf16(kPieces[*at++ % 10]);
    return text;
}

QByteArray built(const std::uint8_t* at, const std::uint8_t* end) {
    QByteArray region;
    for (int entries = 0; at < end && entries < 8; ++entries) {
        qor::RequiredFileHeader header;
        header.dir = name(at, end);
        header.name = name(at, end);
        const std::uint8_t flags = at < end ? *at++ : 0;
        header.compressed = flags & 1;
        header.overwrite = flags & 2;
        const qsizetype length = at < end ? *at++ % 64 : 0;
        QByteArray data(reinterpret_cast<const char*>(at), std::min<qsizetype>(length, end - at));
        at += data.size();
        if (header.compressed && (flags & 4))
            data = qor::zlibCompress(data);
        header.size = static_cast<quint32>(data.size());
        const qor::Result<QByteArray> encoded = header.encode();
        if (encoded)
            region += *encoded + data;
    }
    return region;
}

QStringList everything(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir root;
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qor.*=false"));
        return true;
    }();
    static const QStringList working =
        QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (size == 0 || !root.isValid() || !quiet)
        return 0;
    QByteArray region =
        data[0] % 2 == 0 ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                         : built(data + 1, data + size);
    QBuffer dat(&region);
    dat.open(QIODevice::ReadOnly);
    const qor::Result<QList<qor::RequiredFileEntry>> entries =
        qor::listRequiredFiles(dat, 0, region.size());
    if (!entries)
        return 0;
    const QString game = root.filePath(QStringLiteral("game"));
    (void)qor::ReleaseRequiredFiles(dat, *entries, {game, QStringLiteral("res")});
    for (const QString& path : everything(root.path()))
        if (path != u"game" && !path.startsWith(u"game/"))
            std::abort(); // beside the game directory
    if (QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) !=
        working)
        std::abort(); // in the working folder
    QDir(game).removeRecursively();
    return 0;
}
