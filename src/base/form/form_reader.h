// Reads a binary form stream ("TPF0", then the root object) into an object tree. Every length is
// checked against the bytes that are left; damage stops the reading with an error that names
// the place, and everything read before it is kept.
#pragma once

#include "form/form_object.h"

namespace qor {

struct FormReadResult {
    FormObject root;
    bool hasRoot = false; // the root object's class and name were read
    QString error;        // empty when the whole stream was read
    qint64 errorOffset = -1;
    bool ok() const { return error.isEmpty(); }
};

// Bytes after the root object are ignored.
FormReadResult readForm(QByteArrayView stream);

} // namespace qor
