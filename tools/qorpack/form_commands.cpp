// qorpack form compile / form print.
#include "command.h"
#include "form_files.h"

#include "form/form_reader.h"
#include "form/form_text_printer.h"

#include <cstdio>

namespace qor::pack {

// Accepts exactly TEXT, -o and BIN in that order; "a.txt b.bin" or "a.txt -o" is a usage error
// before anything is read. BIN is written only after the compile succeeded, so a failed compile
// never calls writeFile.
int formCompile(const CommandLine& line) {
    if (line.args.size() != 3 || line.args[1] != u"-o")
        return line.usageError(QStringLiteral("form compile takes TEXT, -o and BIN"));
    const Result<QByteArray> stream = compileTextForm(line.args[0]);
    if (!stream)
        return exitWith(kFailed, stream.error());
    if (const Status written = writeFile(line.args[2], *stream); !written)
        return exitWith(kFailed, written.error());
    return kOk;
}

int formPrint(const CommandLine& line) {
    if (line.args.size() != 1)
        return line.usageError(QStringLiteral("form print takes one BIN"));
    const Result<QByteArray> stream = readFile(line.args[0]);
    if (!stream)
        return exitWith(kFailed, stream.error());
    // readForm can hand back a root together with an error. The root is printed first, and then
    // kDamaged is returned with the file's name and the reader's error, so a damaged stream still
    // yields its readable part.
    const FormReadResult read = readForm(*stream);
    if (read.hasRoot) {
        // What was read is shown also when the stream is damaged further on.
        const QByteArray text = printForm(read.root).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    }
    if (!read.ok())
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(line.args[0], read.error));
    return kOk;
}

} // namespace qor::pack
