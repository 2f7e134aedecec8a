// Kinds of status-line messages and their colours.
#pragma once

#include <QtGlobal>

#include <optional>

namespace qor {

enum TMessageType { mtNormal = 0, mtError = 1, mtWaringin = 2 };

// The font colour (0xRRGGBB) of a status message; nothing for an unknown kind, whose colour
// stays as it was.
inline std::optional<quint32> statusColor(int type) {
    switch (type) {
    case mtNormal:
        return 0x00FF00;
    case mtError:
        return 0xFF0000;
    case mtWaringin:
        return 0xFFFF00;
    }
    return std::nullopt;
}

} // namespace qor
