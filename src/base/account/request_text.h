// Texts as the account service requests carry them.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// Leading and trailing blanks and control characters removed (other characters are kept,
// including non-ASCII spaces).
QString trimBlanks(const QString& text);

// The encoding of the device information member: letters, digits and ! $ ' ( ) * - . @ _
// pass, a blank becomes "+", everything else is "%XX" per UTF-8 byte, upper-case hex.
QString encodeDeviceInfo(const QString& text);

} // namespace qor
