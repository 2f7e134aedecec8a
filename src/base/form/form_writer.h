// Writes an object tree as a binary form stream, each value with the type it holds.
#pragma once

#include "form/form_object.h"

#include <optional>

namespace qor {

// Fails with `error` set when the tree holds what the stream cannot carry: a name longer than
// 255 bytes, an object without a class, a Null inside a list, nesting past the limit...
std::optional<QByteArray> writeForm(const FormObject& root, QString* error);

} // namespace qor
