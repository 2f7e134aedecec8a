// The game directory a launcher records for the next start: each test program, and each live
// launcher of a test, starts without one an earlier launcher left.
#pragma once

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace qor::test {

inline void forgetRecordedGameDirectories() {
#ifdef Q_OS_WIN
    // In the user's registry, which outlives the test; a folder Windows did not let an earlier
    // test delete (a client still ending) would otherwise be found again.
    QSettings(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\VeltoClient"), QSettings::NativeFormat)
        .remove(QString());
#endif
    // Elsewhere it lives in the per-program configuration folder (test_main.cpp), and a
    // recorded folder that is gone is not taken.
}

} // namespace qor::test
