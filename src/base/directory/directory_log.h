// Diagnostic lines of the server directory: retrieval, browser and probe.
#pragma once

#include <QLoggingCategory>

namespace qor {

Q_DECLARE_LOGGING_CATEGORY(lcDirectory)

} // namespace qor
