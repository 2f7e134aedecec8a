/*
 * Counts the items whose download type matches, checking every index once.
 */
#include "model/t_update_items.h"

namespace qor {

int TUpdateItems::countOf(TutDownType type) const {
    int count = 0;
    for (qsizetype i = 0; i < Count(); ++i)
        count += GetItem(i)->DownType() == type ? 1 : 0;
    return count;
}

} // namespace qor
