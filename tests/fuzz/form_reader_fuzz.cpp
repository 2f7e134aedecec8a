// Any bytes as a form stream (the signature is put in front when they lack it), as a skin block
// and as a text form. A stream the reader takes, in full or in part, must write, print and parse
// back to the same bytes.
#include "form/form_reader.h"
#include "form/form_text_parser.h"
#include "form/form_text_printer.h"
#include "form/form_writer.h"
#include "form/picture_data.h"
#include "form/skin_filter.h"
#include "form/skin_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "form round trip broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray stream = input.startsWith("TPF0") ? input : "TPF0" + input;

    const qor::FormReadResult read = qor::readForm(stream);
    if (read.hasRoot) {
        const qor::Result<QByteArray> written = qor::writeForm(read.root);
        check(written.ok(), "a tree that was read does not write");
        check(qor::readForm(*written).root == read.root, "written stream reads differently");
        const qor::Result<qor::FormObject> parsed = qor::parseFormText(qor::printForm(read.root));
        check(parsed.ok(), "printed text does not parse");
        const qor::Result<QByteArray> again = qor::writeForm(*parsed);
        check(again.ok() && *again == *written, "printed text writes differently");
        qor::FormObject skin = read.root;
        qor::applySkinSchema(skin);
    }
    qor::decodePicture(input);
    qor::ReadSkin(input);
    (void)qor::parseFormText(QString::fromUtf8(input));
    return 0;
}
