#include "form_files.h"

#include "command.h"

#include "form/form_names.h"
#include "form/form_reader.h"
#include "form/form_text_parser.h"
#include "form/form_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qorpack {

using namespace qor;

namespace {

std::optional<QByteArray> compile(const QString& path, const QByteArray& bytes, QString* error) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        *error = QStringLiteral("%1: not UTF-8 text").arg(path);
        return std::nullopt;
    }
    FormParseOptions options;
    options.readFile = filesBeside(QFileInfo(path).absoluteDir());
    const FormParseResult parsed = parseFormText(text, options);
    if (!parsed.root) {
        *error = QStringLiteral("%1: %2").arg(path, parsed.error);
        return std::nullopt;
    }
    QString writeError;
    std::optional<QByteArray> stream = writeForm(*parsed.root, &writeError);
    if (!stream)
        *error = QStringLiteral("%1: %2").arg(path, writeError);
    return stream;
}

} // namespace

std::optional<QByteArray> compileTextForm(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = readFile(path, error);
    return bytes ? compile(path, *bytes, error) : std::nullopt;
}

std::optional<QByteArray> loadSkinSource(const QString& path, QString* error) {
    const std::optional<QByteArray> bytes = readFile(path, error);
    if (!bytes)
        return std::nullopt;
    if (!bytes->startsWith(QByteArrayView(form::kSignature, form::kSignatureSize)))
        return compile(path, *bytes, error);
    const FormReadResult read = readForm(*bytes);
    if (!read.ok()) {
        *error = QStringLiteral("%1: damaged form stream: %2").arg(path, read.error);
        return std::nullopt;
    }
    return bytes;
}

} // namespace qorpack
