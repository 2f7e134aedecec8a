// Diagnostic lines of the settings file, the game settings and the remembered accounts.
#pragma once

#include <QLoggingCategory>

namespace qor {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

} // namespace qor
