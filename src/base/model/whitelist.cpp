/*
 * Keeps the trimmed entries in arrival order, duplicates included; lookup is an exact,
 * case-sensitive match.
 */
#include "model/whitelist.h"

namespace qor {

void Whitelist::add(const QStringList& entries) {
    for (const QString& entry : entries)
        entries_.append(entry.trimmed());
}

bool Whitelist::contains(const QString& address) const {
    return !address.isEmpty() && entries_.contains(address);
}

} // namespace qor
