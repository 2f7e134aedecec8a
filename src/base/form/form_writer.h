// Writes an object tree as a binary form stream, each value with the type it holds.
#pragma once

#include "common/result.h"
#include "form/form_object.h"

namespace qor {

// Fails when the tree holds what the stream cannot carry: a name longer than 255 bytes, an
// object without a class, a Null inside a list, nesting past the limit...
Result<QByteArray> writeForm(const FormObject& root);

} // namespace qor
