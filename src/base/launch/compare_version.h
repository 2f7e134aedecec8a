// Comparison of dotted version texts such as "1.0.2.3".
#pragma once

#include <QString>

namespace qor {

// 1 when a is newer, -1 when b is newer, 0 when equal, -2 when the part counts differ. Parts
// are separated by "." and blanks; a part that is not a number counts as -1.
int CompareVersion(QStringView a, QStringView b);

} // namespace qor
