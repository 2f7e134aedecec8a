// The ANSI code page of file records and of the game protocol: the system code page on
// Windows, GBK (code page 936) elsewhere.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// Text to ANSI bytes; *lossless is false when a character has no ANSI form (it becomes '?').
QByteArray toAnsi(QStringView text, bool* lossless = nullptr);
QString fromAnsi(QByteArrayView bytes);

} // namespace qor
