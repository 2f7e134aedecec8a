/*
 * Defines the "qor.settings" logging category.
 */
#include "settings/settings_log.h"

namespace qor {

Q_LOGGING_CATEGORY(lcSettings, "qor.settings")

} // namespace qor
