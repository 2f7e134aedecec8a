// qorpack skin extract: the skin of a .dat as a text form with its pictures as image files.
#include "command.h"

#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/form_text_printer.h"
#include "form/picture_data.h"
#include "form/skin_reader.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace qorpack {

using namespace qor;

namespace {

// A file name from names found in the skin: only letters, digits, '-', '_' and '.' between
// parts, so that no name can leave the output folder.
QString safePart(const QString& text) {
    QString part;
    for (QChar c : text)
        part += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'-' || c == u'_')) ? c : u'_';
    return part.isEmpty() ? QStringLiteral("_") : part;
}

class PictureFiles {
public:
    explicit PictureFiles(const QDir& dir) : dir_(dir) {}

    QString error;

    // The file name for a picture value, written beside the text; nothing for other binaries.
    std::optional<QString> operator()(const FormObject& object, const FormProperty& property) {
        const std::optional<PictureData> picture = decodePicture(property.value.bytes());
        if (!picture || !error.isEmpty())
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
        if (!writeFile(dir_.filePath(name), picture->image, &error))
            return std::nullopt;
        return name;
    }

private:
    QDir dir_;
    QSet<QString> used_ = {QStringLiteral("main.txt")};
};

} // namespace

int skinExtract(const QStringList& args) {
    if (args.size() != 3 || args[1] != u"-o")
        return fail(kUsage, QStringLiteral("usage: qorpack skin extract FILE.dat -o DIR"));
    QFile dat(args[0]);
    if (!dat.open(QIODevice::ReadOnly))
        return fail(kFailed, QStringLiteral("cannot open %1: %2").arg(args[0], dat.errorString()));
    QString error;
    std::optional<ExeForm> form;
    const std::optional<QByteArray> block = GetSkinStream(dat, form, &error);
    if (!block)
        return fail(kDamaged, QStringLiteral("%1: %2").arg(args[0], error));
    if (block->isEmpty())
        return fail(kFailed, QStringLiteral("%1 carries no skin").arg(args[0]));
    const std::optional<QByteArray> stream = skin_block::decode(*block, &error);
    if (!stream)
        return fail(kDamaged, QStringLiteral("%1: %2").arg(args[0], error));

    // Every object and property as the skin has them, known to the launcher or not.
    const FormReadResult read = readForm(*stream);
    if (read.hasRoot) {
        const QDir dir(args[2]);
        if (!dir.mkpath(QStringLiteral(".")))
            return fail(kFailed, QStringLiteral("cannot create %1").arg(args[2]));
        PictureFiles pictures(dir);
        FormPrintOptions options;
        options.binaryFile = std::ref(pictures);
        const QString text = printForm(read.root, options);
        if (!pictures.error.isEmpty())
            return fail(kFailed, pictures.error);
        if (!writeFile(dir.filePath(QStringLiteral("main.txt")), text.toUtf8(), &error))
            return fail(kFailed, error);
    }
    if (!read.ok())
        return fail(kDamaged,
                    QStringLiteral("%1: the skin is damaged: %2").arg(args[0], read.error));
    return kOk;
}

} // namespace qorpack
