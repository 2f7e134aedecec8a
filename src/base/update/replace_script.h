// The replacement scripts of self-update. A running launcher cannot replace its own executable
// or .dat file, so it writes a script that waits until the old files can go, moves the new ones
// into the game directory, starts the new launcher when asked and deletes itself.
//
// Windows gets a batch file; elsewhere /bin/sh runs the same blocks after waiting for the
// launcher's process id to end (there a running file is deleted at once, so the first delete
// loop cannot be the wait). Every path is quoted, and every loop gives up after a bounded number
// of tries, so that a file that can never be deleted does not keep the script alive.
#pragma once

#include "common/flow_timeouts.h"
#include "common/result.h"
#include "datfile/dat_layout.h"

#include <QString>
#include <QStringList>

namespace qor {

struct ReplaceScript {
    QString run;                // the running launcher's executable
    QString old;                // its copy in the game directory
    QString next;               // the launcher to start afterwards
    QStringList sources;        // new files, in the temporary folder
    QStringList destinations;   // where each goes, in the game directory
    QString extractDir;         // removed unless it is the temporary folder itself
    QString tempDir;            // the system's temporary folder
    bool configuration = false; // the .dat script: blocks 1 to 3 aim at the .dat files
    bool startLauncher = true;
};

// The batch file's lines, each ended by CR LF, paths with "\".
QString batchScriptText(const ReplaceScript& script, const ScriptBounds& bounds = {});
// The shell script; it first waits for the process `pid` to end.
QString shellScriptText(const ReplaceScript& script, long pid, const ScriptBounds& bounds = {});

// The file that blocks 1 to 3 delete for destination `i`: the destination, or the running
// executable's name in the destination's folder when the source is the launcher (".exe") or the
// .dat (".dat", configuration script); in the configuration script with "exe" turned into "dat"
// in the file name.
QString deleteTarget(const ReplaceScript& script, qsizetype i, dat::PathRules rules);

// Fails on a path the script cannot carry safely (a quote, "%", a line break).
Status checkScriptPaths(const ReplaceScript& script);

// Writes the native script into the temporary folder (a new GUID as its name) and starts it
// detached through the platform layer; the script's path on success.
Result<QString> WriteReplaceScript(const ReplaceScript& script, const ScriptBounds& bounds = {});
// The same for the configuration script.
Result<QString> WriteDatReplaceScript(ReplaceScript script, const ScriptBounds& bounds = {});

} // namespace qor
