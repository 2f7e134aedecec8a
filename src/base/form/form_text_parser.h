// Parses the text form (see form_text_printer.h) into an object tree.
//
// Beyond what the printer writes, the parser accepts non-ASCII characters inside quotes,
// strings joined with '+', hexadecimal integers ($FF), "// comments" and file references:
// @'images/bg.png' is a binary value holding the bytes of that file, named relative to the
// text's folder.
#pragma once

#include "common/result.h"
#include "form/form_object.h"

#include <QDir>

#include <functional>

namespace qor {

struct FormParseOptions {
    // Gives the bytes of a referenced file. Without it a file reference is an error.
    std::function<Result<QByteArray>(const QString& path)> readFile;
    // Turns the bytes of a file referenced as an object's property value into the stored value
    // (qorpack stores pictures in the platform's picture form); `isRoot` tells the root object.
    // Without it the bytes are stored as they are.
    std::function<QByteArray(const FormObject& object, bool isRoot, const QString& property,
                             const QByteArray& bytes)>
        fileValue;
};

// Fails with "line L, column C: ..." when the text is not a form.
Result<FormObject> parseFormText(QStringView text, const FormParseOptions& options = {});

// Reads referenced files relative to `base`; absolute names are refused so that a skin folder
// stays self-contained.
std::function<Result<QByteArray>(const QString&)> filesBeside(const QDir& base);

} // namespace qor
