// The addresses the update steps keep for the life of the process: where the update list is
// fetched from, and the client packages the client version check finds.
#pragma once

#include <QString>

namespace qor {

struct UpdateAddresses {
    // The start button copies UpdateListURL of the configuration record here before each fetch.
    QString updateListUrl;
    // The Cocos client package; set by the client version check.
    QString FGameClientUrl;
    // Cleared with the package address; no step sets it.
    QString FEngineUrl;
};

} // namespace qor
