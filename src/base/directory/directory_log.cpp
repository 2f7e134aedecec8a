#include "directory/directory_log.h"

namespace qor {

Q_LOGGING_CATEGORY(lcDirectory, "qor.directory")

} // namespace qor
