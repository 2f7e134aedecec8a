/*
 * Turns form files from disk into binary form streams. A text form is decoded as strict UTF-8,
 * parsed with its file references resolved against the text's own folder, and written out as a
 * stream. A skin source that already begins with the form signature is read once to validate it
 * and then returned byte for byte; anything else goes through the same text compile. Every error
 * text is prefixed with the path, so callers can report it as it stands.
 */
#include "form_files.h"

#include "command.h"

#include "form/form_names.h"
#include "form/form_reader.h"
#include "form/form_text_parser.h"
#include "form/form_writer.h"
#include "form/picture_data.h"
#include "form/skin_schema.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace qor::pack {

namespace {

Result<QByteArray> compile(const QString& path, const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // The decoder does not fail while decoding; it records invalid bytes, so the check must come
    // after decode() has run over the whole input.
    if (utf8.hasError())
        return fail(QStringLiteral("%1: not UTF-8 text").arg(path));
    FormParseOptions options;
    options.readFile = filesBeside(QFileInfo(path).absoluteDir());
    // The parser calls this hook for each referenced file; it decides whether the file's bytes are
    // stored raw or as a picture.
    options.fileValue = storedFileValue;
    const Result<FormObject> parsed = parseFormText(text, options);
    if (!parsed)
        return fail(QStringLiteral("%1: %2").arg(path, parsed.error()));
    Result<QByteArray> stream = writeForm(*parsed);
    if (!stream)
        return fail(QStringLiteral("%1: %2").arg(path, stream.error()));
    return stream;
}

} // namespace

// The bytes are converted only when the property is a picture property in the skin schema and the
// bytes are a recognised image format. A PNG given to a non-picture property is stored unchanged,
// and so is an unrecognised file given to a picture property.
QByteArray storedFileValue(const FormObject& object, bool isRoot, const QString& property,
                           const QByteArray& bytes) {
    if (!skin::isPictureProperty(object.className, isRoot, property))
        return bytes;
    const std::optional<ImageFormat> format = imageFormatOf(bytes);
    return format ? encodePicture(*format, bytes) : bytes;
}

Result<QByteArray> compileTextForm(const QString& path) {
    const Result<QByteArray> bytes = readFile(path);
    return bytes ? compile(path, *bytes) : fail(bytes.error());
}

Result<QByteArray> loadSkinSource(const QString& path) {
    Result<QByteArray> bytes = readFile(path);
    if (!bytes)
        return bytes;
    // Only the leading signature picks the path. A file that does not start with it is compiled as
    // text, whatever else it holds.
    if (!bytes->startsWith(QByteArrayView(form::kSignature, form::kSignatureSize)))
        return compile(path, *bytes);
    // The stream is read only to reject damage. What is returned is the file's own bytes, not a
    // stream re-written from the read root.
    const FormReadResult read = readForm(*bytes);
    if (!read.ok())
        return fail(QStringLiteral("%1: damaged form stream: %2").arg(path, read.error));
    return bytes;
}

} // namespace qor::pack
