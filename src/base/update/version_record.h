// The version record of the game directory, "mod_zelk_version.txt": which full package, patch
// and Cocos client package are installed. One JSON line in the ANSI code page, ended by CR LF.
#pragma once

#include "common/result.h"

#include <QString>

#include <optional>

namespace qor {

inline constexpr QStringView kVersionRecordName = u"mod_zelk_version.txt";

struct TVersionRecord {
    QString version;      // full client package
    QString FPathVersion; // client patch
    QString cocospcver;   // Cocos client package
};

// The record's text as read from the file; nothing when it holds no JSON object.
std::optional<TVersionRecord> parseVersionRecord(QByteArrayView bytes);
// Nothing when the file is missing; a failure when it cannot be read or holds no JSON object
// (the caller treats that as nothing installed, so that a damaged record heals itself).
Result<std::optional<TVersionRecord>> readVersionRecord(const QString& fileName);
// Replaces the file whole: a crash never leaves half a record.
Status writeVersionRecord(const QString& fileName, const TVersionRecord& record);

// True when the installed version needs the listed one. Never in the Cocos client mode. An
// empty installed version needs any non-empty listed one; otherwise each non-empty part of
// the listed version is compared with the installed part at the same position (0 when the
// installed version has fewer parts, and for a part that is not a number), and any installed
// part below its listed part means an update: "2.0" needs "1.5", "1.10" does not need "1.9".
bool CheckVersionNeedUpate(const QString& installed, const QString& listed, bool cocosMode);

} // namespace qor
