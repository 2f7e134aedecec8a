// Prints an object tree in the text form:
//
//   object MainForm: TuForm
//     Caption = 'Qor '#30331#24405
//     Font.Style = [fsBold]
//     Picture.Data = {0954506E67...}
//     EmbeddedFiles = <
//       item
//         Path = 'x'
//       end>
//     object Start: TuStartBtton
//     end
//   end
//
// A value whose type the parser would not infer from its plain form carries a type tag
// ("!int32 5", "!wstr 'a'"); values that no plain form holds exactly (ANSI bytes outside the
// code page, NaN, 80-bit numbers that are no double) are tagged bytes ("!ext {...}"). Parsing
// the text therefore gives back a tree that writes the same bytes.
#pragma once

#include "form/form_object.h"

#include <functional>
#include <optional>

namespace qor {

// A file that stands for a binary value in the text.
struct FormFileReference {
    QString name;
    // The value is the file's bytes exactly (printed !bin @'name'); otherwise the reader may
    // store the file in another form (a picture in the platform's picture form).
    bool exact = false;
};

struct FormPrintOptions {
    // Asked for each binary value of an object's property; a file it returns is printed as a
    // file reference (@'name') instead of the bytes.
    std::function<std::optional<FormFileReference>(const FormObject& object,
                                                   const FormProperty& property)>
        binaryFile;
};

QString printForm(const FormObject& root, const FormPrintOptions& options = {});

// A quoted string of the text form: printable ASCII between quotes, everything else as #code.
QString quoteFormString(QStringView text);

} // namespace qor
