// Layout of the launcher's .dat file: skin block, extension block, required-file entries,
// then the configuration block and 8 trailing bytes.
#pragma once

#include <QString>
#include <QStringView>

namespace qor {

enum class ExeForm { Current, Older };

namespace dat {

inline constexpr int kTrailingBytes = 8;

// Encoded size of the configuration block: the record plus one 8-byte IV per pass.
constexpr int configBlockSize(ExeForm form) {
    return form == ExeForm::Current ? 1972 : 1712;
}
// The block and the trailing bytes: what the end of the file holds.
constexpr int tailSize(ExeForm form) {
    return configBlockSize(form) + kTrailingBytes;
}

// Passwords of the file format's cipher passes (format constants, not secrets: every published
// .dat depends on them).
inline constexpr QStringView kConfigPassword1 = u"7D2E9A61-4C3B-4A7E-9D15-E2C7A0F3B618";
inline constexpr QStringView kConfigPassword2 = u"3F9C0B72-8E14-4D6A-B25F-6A1D8C4E0B97";
inline constexpr QStringView kSkinPassword = u"9B1F6C2E-74A8-4D0B-8E3F-5C91A6B2F480";

// The file a launcher reads its configuration from: "exe" becomes "dat" in the file name only.
// Windows rules: a name without "exe" is its own companion. Elsewhere: the path plus ".dat".
enum class PathRules { Windows, Posix };
#ifdef Q_OS_WIN
inline constexpr PathRules kNativePathRules = PathRules::Windows;
#else
inline constexpr PathRules kNativePathRules = PathRules::Posix;
#endif
QString companionPath(const QString& executablePath, PathRules rules = kNativePathRules);

} // namespace dat
} // namespace qor
