// The launcher's command line.
#pragma once

#include "common/result.h"

#include <QString>

#include <string>
#include <vector>

namespace qor {

struct LauncherOptions {
    bool help = false;
    // --dat FILE: the .dat file instead of the companion of the executable.
    QString datPath;
    // --preview OUT.png: save the window as a player would see it right after start-up, and end.
    QString previewPath;
    // --autostart: press the start button once the chosen server is connected.
    bool autostart = false;
};

extern const char* const kLauncherUsage;

// The arguments in UTF-8, the program name first; fails with the reason of a usage error.
Result<LauncherOptions> parseLauncherOptions(const std::vector<std::string>& arguments);

} // namespace qor
