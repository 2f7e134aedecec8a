// qorpack form compile / form print.
#include "command.h"
#include "form_files.h"

#include "form/form_reader.h"
#include "form/form_text_printer.h"

#include <QFile>
#include <QSaveFile>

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
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(*stream) != stream->size() || !out.commit())
        return fail(kFailed, QStringLiteral("cannot write %1: %2").arg(args[2], out.errorString()));
    return kOk;
}

int formPrint(const QStringList& args) {
    if (args.size() != 1)
        return fail(kUsage, QStringLiteral("usage: qorpack form print BIN"));
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(kFailed, QStringLiteral("cannot open %1: %2").arg(args[0], file.errorString()));
    const FormReadResult read = readForm(file.readAll());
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
