// Parses the text form (see form_text_printer.h) into an object tree.
//
// Beyond what the printer writes, the parser accepts non-ASCII characters inside quotes,
// strings joined with '+', hexadecimal integers ($FF), "// comments" and file references:
// @'images/bg.png' is a binary value holding the bytes of that file, named relative to the
// text's folder.
#pragma once

#include "form/form_object.h"

#include <QDir>

#include <functional>
#include <optional>

namespace qor {

struct FormParseOptions {
    // Gives the bytes of a referenced file, or nothing with `error` set. Without it a file
    // reference is an error.
    std::function<std::optional<QByteArray>(const QString& path, QString* error)> readFile;
};

struct FormParseResult {
    std::optional<FormObject> root;
    QString error; // "line L, column C: ..." when the text is not a form
};

FormParseResult parseFormText(QStringView text, const FormParseOptions& options = {});

// Reads referenced files relative to `base`; absolute names are refused so that a skin folder
// stays self-contained.
std::function<std::optional<QByteArray>(const QString&, QString*)> filesBeside(const QDir& base);

} // namespace qor
