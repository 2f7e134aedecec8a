// The two readers of the launcher configuration record. Both take the record from the
// configuration read at start-up (launcher_config.h): LoadExeInfo the copy read then, ReadExeInfo
// a fresh read of the file in the form decided then. A failure asks the launcher to end and
// leaves the record all zeros.
#pragma once

#include "datfile/executable_structure.h"

namespace qor {

class LauncherState;

// The full reader, run when the application object is created: writes the diagnostic lines.
void LoadExeInfo(LauncherState& state, ExecutableStructure& record);
// The raw reader used by every later read.
void ReadExeInfo(LauncherState& state, ExecutableStructure& record);

} // namespace qor
