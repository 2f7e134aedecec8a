// The desktop shortcut step of the start button (CreateShortCut): a shortcut to the launcher copy
// in the game directory, made when none of its title is on the desktop.
#pragma once

#include "common/result.h"

#include <QString>

namespace qor {

// `exeName` is the game directory + the launcher's own file name, `title` the record's sAppName.
// Fails when the shortcut could not be made; an existing one counts as done.
Status CreateShortCut(const QString& exeName, const QString& title);

} // namespace qor
