// qorpack form compile / form print.
#include "command.h"
#include "form_files.h"

#include "form/form_reader.h"
#include "form/form_text_printer.h"

#include <cstdio>

namespace qorpack {

using namespace qor;

int formCompile(const QStringList& args) {
    if (args.size() != 3 || args[1] != u"-o")
        return fail(kUsage, QStringLiteral("usage: qorpack form compile TEXT -o BIN"));
    QString error;
    const std::optional<QByteArray> stream = compileTextForm(args[0], &error);
    if (!stream)
        return fail(kFailed, error);
    if (!writeFile(args[2], *stream, &error))
        return fail(kFailed, error);
    return kOk;
}

int formPrint(const QStringList& args) {
    if (args.size() != 1)
        return fail(kUsage, QStringLiteral("usage: qorpack form print BIN"));
    QString error;
    const std::optional<QByteArray> stream = readFile(args[0], &error);
    if (!stream)
        return fail(kFailed, error);
    const FormReadResult read = readForm(*stream);
    if (read.hasRoot) {
        // What was read is shown also when the stream is damaged further on.
        const QByteArray text = printForm(read.root).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    }
    if (!read.ok())
        return fail(kDamaged, QStringLiteral("%1: %2").arg(args[0], read.error));
    return kOk;
}

} // namespace qorpack
