// One fetch of the update list on a worker thread of its own (with its own HTTP access point),
// while the calling thread waits in an event loop that keeps the window usable. The wait is
// bounded; a reply that has not come by then is dropped together with its transfer and never
// reaches the caller.
#pragma once

#include <QString>

namespace qor {

struct UpdateListFetch {
    enum class Kind {
        Text,    // a 200 answer (with a verified signature when a key is set): `text`
        Failed,  // an error, another status, or a missing or bad signature: `reason`
        NoReply, // nothing within the wait
    };
    Kind kind = Kind::NoReply;
    QString text;   // the body, decoded by its declared character set (UTF-8 without one)
    QString reason; // why there is no text, for the log
};

// `updateKey`: the base64 public key the list must be signed with; empty for unsigned lists.
UpdateListFetch fetchUpdateList(const QString& address, const QString& updateKey, int waitMs);

} // namespace qor
