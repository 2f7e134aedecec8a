/*
 * Defines the "qor.download" logging category.
 */
#include "update/download_log.h"

namespace qor {

Q_LOGGING_CATEGORY(lcDownload, "qor.download")

} // namespace qor
