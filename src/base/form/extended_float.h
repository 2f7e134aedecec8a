// The 80-bit extended floating-point format of form streams (little-endian: 64-bit mantissa
// with an explicit integer bit, then sign and 15-bit exponent), without relying on the
// compiler's long double.
#pragma once

#include <QByteArray>

namespace qor::extended {

inline constexpr int kSize = 10;

// The double it comes closest to (the mantissa cut to 53 bits; overflow gives infinity).
double toDouble(QByteArrayView raw);
// The exact 80-bit form of a double.
QByteArray fromDouble(double value);
// True when the 80-bit value is exactly the double it converts to.
bool isExactDouble(QByteArrayView raw);

} // namespace qor::extended
