// Replacement scripts: started on their own so that they outlive the launcher that wrote them.
#pragma once

#include <string>

namespace qor::platform {

// The launcher's own process id, which a POSIX script waits for.
long currentProcessId();

// Starts the script at `path` detached from this process (no inherited handles, a session of
// its own), hidden, and does not wait for it. Windows: the batch file runs through the command
// interpreter at idle priority; elsewhere /bin/sh runs it at this process's priority (a lowered
// priority could not be raised again by the launcher it starts). False with the reason in
// `error` when it could not be started.
bool startScript(const std::string& path, std::string* error);

// Puts this process at normal priority: a launcher started by a replacement script would
// otherwise keep the script's idle priority and hand it on to the game client.
bool restoreNormalPriority(std::string* error);

} // namespace qor::platform
