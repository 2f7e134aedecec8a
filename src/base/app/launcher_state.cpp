/*
 * Keeps only the first termination request, with its reason, its ending and one log line, then
 * calls onTermination.
 */
#include "app/launcher_state.h"

#include "app/log.h"

namespace qor {

void LauncherState::requestTermination(const QString& reason, Ending ending) {
    // Later requests are ignored, so the first reason and ending stand.
    if (terminationRequested())
        return;
    // An empty reason is replaced so that the stored string is non-null, which is what
    // terminationRequested tests.
    terminationReason_ = reason.isEmpty() ? QStringLiteral("unknown reason") : reason;
    ending_ = ending;
    if (ending == Ending::Failure)
        qCCritical(lcStart).noquote() << "the launcher ends:" << terminationReason_;
    else
        qCInfo(lcStart).noquote() << "the launcher ends:" << terminationReason_;
    // Because of the early return, this callback runs at most once.
    if (onTermination)
        onTermination();
}

} // namespace qor
