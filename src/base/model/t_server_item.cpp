/*
 * Maps a server's numeric state to the suffix text shown after its name.
 */
#include "model/t_server_item.h"

#include "common/texts.h"

namespace qor {

QString GetStateText(qint32 state) {
    switch (state) {
    case 1:
        return texts::kStateNew.toString();
    case 2:
        return texts::kStateSmooth.toString();
    case 3:
        return texts::kStateFull.toString();
    case 4:
        return texts::kStateMaintenance.toString();
    default:
        // Any other value, including -1 for a state that is not a number and 5, gives no suffix.
        return QString();
    }
}

} // namespace qor
