// The status line of the main window: the one way the rules in base tell the player how a step
// went. The launcher's window implements it; tests and qorpack fake it.
#pragma once

#include "common/message_type.h"

#include <QString>

namespace qor {

class IStatusLine {
public:
    // Every status label shows `message` in the colour of `type`; nothing happens while there is
    // no main window.
    virtual void Print(TMessageType type, const QString& message) = 0;

protected:
    ~IStatusLine() = default;
};

} // namespace qor
