// Replacement scripts: started on their own so that they outlive the launcher that wrote them.
#pragma once

#include <string>

namespace qor::platform {

// The launcher's own process id, which a POSIX script waits for.
long currentProcessId();

// Starts the script at `path` detached from this process (no inherited handles, a session of
// its own), hidden and at idle priority, and does not wait for it. Windows: the batch file runs
// through the command interpreter; elsewhere /bin/sh runs it. False with the reason in `error`
// when it could not be started.
bool startScript(const std::string& path, std::string* error);

} // namespace qor::platform
