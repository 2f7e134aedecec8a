// Diagnostic lines of the download engine and the update window.
#pragma once

#include <QLoggingCategory>

namespace qor {

Q_DECLARE_LOGGING_CATEGORY(lcDownload)

} // namespace qor
