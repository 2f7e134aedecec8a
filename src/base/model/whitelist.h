// The addresses that may see servers in state 5 (and enter servers in maintenance): every
// "whitelist" entry of the server lists loaded so far, trimmed. It only grows.
#pragma once

#include <QStringList>

namespace qor {

class Whitelist {
public:
    void add(const QStringList& entries);
    // An empty address (unknown) is never white-listed, not even by a blank entry.
    bool contains(const QString& address) const;
    const QStringList& entries() const { return entries_; }

private:
    QStringList entries_;
};

} // namespace qor
