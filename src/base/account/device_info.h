// The device information text and the device id sent with a password sign-in.
#pragma once

#include <QDateTime>
#include <QString>

namespace qor {

class ExecutableStructure;

// What the device information says about this PC at one moment.
struct DeviceFacts {
    QString systemVersion;  // the system version text, untrimmed
    QString adapterAddress; // possibly empty
    int screenWidth = 0;    // the primary screen in pixels
    int screenHeight = 0;
    qint64 clockSeconds = 0; // the local wall-clock reading counted as if it were UTC
};

// The local wall-clock reading as seconds since 1970-01-01 00:00:00, without a time-zone
// correction.
qint64 localClockSeconds(const QDateTime& now = QDateTime::currentDateTime());

// Reads the system version and adapter texts and the clock now; the caller measures the screen.
DeviceFacts readDeviceFacts(int screenWidth, int screenHeight);

// Compact JSON; every value is a string.
QString deviceInformationText(const ExecutableStructure& record, const DeviceFacts& facts);

// Base64 (standard alphabet, padded) of the UTF-8 processor identity text followed by the
// adapter address text.
QString deviceId(const QString& processorText, const QString& adapterAddress);
// The same from the readings of this PC.
QString deviceId();

} // namespace qor
