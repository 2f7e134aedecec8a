// The ANSI code page of file records and of the game protocol: the system code page on
// Windows, GBK (code page 936) elsewhere. And GBK itself, whatever the system's code page, for
// peers that declare it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qor {

// Text to ANSI bytes; *lossless is false when a character has no ANSI form (it becomes '?').
QByteArray toAnsi(QStringView text, bool* lossless = nullptr);
QString fromAnsi(QByteArrayView bytes);
// Whether the ANSI code page holds every character of the text.
bool ansiHolds(QStringView text);

// GBK (code page 936) on every system.
QByteArray toGbk(QStringView text, bool* lossless = nullptr);
QString fromGbk(QByteArrayView bytes);

// Bytes in a declared character set: whatever Qt knows, and the Chinese national sets (GBK,
// GB2312, GB18030) also where Qt has no converter for them (Windows). Nothing for a set
// neither knows.
std::optional<QString> decodeCharset(QByteArrayView charset, QByteArrayView bytes);

} // namespace qor
