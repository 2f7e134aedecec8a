#include "app/launcher_state.h"

#include "app/log.h"

namespace qor {

void LauncherState::requestTermination(const QString& reason) {
    if (terminationRequested())
        return;
    terminationReason_ = reason.isEmpty() ? QStringLiteral("unknown reason") : reason;
    qCCritical(lcStart).noquote() << "the launcher ends:" << terminationReason_;
    if (onTermination)
        onTermination();
}

} // namespace qor
