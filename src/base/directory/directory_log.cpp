#include "directory/directory_log.h"

namespace qor {

// Debug lines (one per game-server message) only when asked for.
Q_LOGGING_CATEGORY(lcDirectory, "qor.directory", QtInfoMsg)

} // namespace qor
