// qorpack skin extract: the skin of a .dat as a text form with its pictures as image files.
#include "command.h"
#include "form_files.h"

#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/form_text_printer.h"
#include "form/picture_data.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace qor::pack {

namespace {

// A file name from names found in the skin: only letters, digits, '-', '_' and '.' between
// parts, so that no name can leave the output folder.
QString safePart(const QString& text) {
    QString part;
    for (QChar c : text)
        part += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_')) ? c : u'_';
    return part.isEmpty() ? QStringLiteral("_") : part;
}

// Writes pictures as image files beside the text, where compiling the text gives back the
// same bytes; other binary values stay in the text.
class PictureFiles {
public:
    PictureFiles(const QDir& dir, const FormObject& root) : dir_(dir), root_(root) {}

    QString error;

    // The file for a picture value; nothing for other binaries. A picture stored as bare image
    // bytes is referenced as exactly those bytes.
    std::optional<FormFileReference> operator()(const FormObject& object,
                                                const FormProperty& property) {
        const QByteArray& stored = property.value.bytes();
        const std::optional<PictureData> picture = decodePicture(stored);
        if (!picture || !error.isEmpty())
            return std::nullopt;
        const bool exact = picture->image == stored;
        if (!exact &&
            storedFileValue(object, &object == &root_, property.name, picture->image) != stored)
            return std::nullopt;
        QString path = property.name;
        if (path.endsWith(QStringLiteral(".Data"), Qt::CaseInsensitive))
            path.chop(5);
        QStringList parts = {safePart(object.name.isEmpty() ? object.className : object.name)};
        for (const QString& segment : path.split(u'.'))
            parts.append(safePart(segment));
        const QString stem = parts.join(u'.');
        const QString suffix = u'.' + imageSuffix(picture->format);
        QString name = stem + suffix;
        for (int n = 2; used_.contains(name.toLower()); ++n)
            name = QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix);
        used_.insert(name.toLower());
        if (const Status written = writeFile(dir_.filePath(name), picture->image); !written) {
            error = written.error();
            return std::nullopt;
        }
        return FormFileReference{name, exact};
    }

private:
    QDir dir_;
    const FormObject& root_;
    QSet<QString> used_ = {QStringLiteral("main.txt")};
};

} // namespace

int skinExtract(const CommandLine& line) {
    if (line.args.size() != 3 || line.args[1] != u"-o")
        return line.usageError(QStringLiteral("skin extract takes FILE.dat, -o and DIR"));
    const QString& datPath = line.args[0];
    int status = kOk;
    const std::optional<DatFileInfo> info = readDat(datPath, &status);
    if (!info)
        return status;
    if (info->record.SkinSize() == 0)
        return exitWith(kFailed, QStringLiteral("%1 carries no skin").arg(datPath));
    QFile dat(datPath);
    if (!dat.open(QIODevice::ReadOnly))
        return exitWith(kFailed,
                        QStringLiteral("cannot open %1: %2").arg(datPath, dat.errorString()));
    const Result<QByteArray> block = readSkinBlock(dat, *info);
    if (!block)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(datPath, block.error()));
    const Result<QByteArray> stream = decodeSkinBlock(*block);
    if (!stream)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(datPath, stream.error()));

    // Every object and property as the skin has them, known to the launcher or not.
    const FormReadResult read = readForm(*stream);
    if (read.hasRoot) {
        const QDir dir(line.args[2]);
        if (!dir.mkpath(QStringLiteral(".")))
            return exitWith(kFailed, QStringLiteral("cannot create %1").arg(line.args[2]));
        PictureFiles pictures(dir, read.root);
        FormPrintOptions options;
        options.binaryFile = std::ref(pictures);
        const QString text = printForm(read.root, options);
        if (!pictures.error.isEmpty())
            return exitWith(kFailed, pictures.error);
        if (const Status written =
                writeFile(dir.filePath(QStringLiteral("main.txt")), text.toUtf8());
            !written)
            return exitWith(kFailed, written.error());
    }
    if (!read.ok())
        return exitWith(kDamaged,
                        QStringLiteral("%1: the skin is damaged: %2").arg(datPath, read.error));
    return kOk;
}

} // namespace qor::pack
