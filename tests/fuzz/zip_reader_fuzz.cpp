// Any bytes as a zip package. The first byte chooses between the bytes as the archive and an
// archive built from them whose entry names are made of dots, slashes, backslashes, drive
// colons and ANSI characters, flagged UTF-8 or not. Whatever comes in, nothing may be written
// outside the destination.
#include "update/unzip_to_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* kPieces[] = {"a", ".", "/", "\\", ":", "C", "\xb0\xa1", ".."};

bool buildArchive(const QString& path, const std::uint8_t* data, std::size_t size) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    std::size_t at = 0;
    for (int entries = 0; at < size && entries < 16; ++entries) {
        QByteArray name;
        const std::size_t length = 1 + data[at++] % 12;
        for (std::size_t i = 0; i < length && at < size; ++i)
            name += kPieces[data[at++] % 8];
        const zip_flags_t encoding =
            (at < size && data[at] % 2) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
        zip_source_t* source = zip_source_buffer(archive, "content", 7, 0);
        if (zip_file_add(archive, name.constData(), source, encoding | ZIP_FL_OVERWRITE) < 0)
            zip_source_free(source);
    }
    return zip_close(archive) == 0;
}

QStringList workingFolder() {
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir root;
    // A name taken as relative to the working folder would show up there.
    static const QStringList working = workingFolder();
    if (size == 0 || !root.isValid())
        return 0;
    const QString dest = root.filePath(QStringLiteral("out"));
    if (data[0] % 2 == 0) {
        (void)qor::unzipBufferToDir(
            QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), dest);
    } else {
        const QString archive = root.filePath(QStringLiteral("built.zip"));
        if (buildArchive(archive, data + 1, size - 1))
            (void)qor::UnzipToDir(archive, dest);
        QFile::remove(archive);
    }
    const QStringList left =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if ((!left.isEmpty() && left != QStringList{QStringLiteral("out")}) ||
        workingFolder() != working)
        std::abort(); // something landed beside the destination
    QDir(dest).removeRecursively();
    return 0;
}
