/*
 * Turns the launcher's command line into LauncherOptions. Flags set booleans, and each option that
 * takes a file name fills its own path field, at most once. The first usage error ends parsing and
 * returns its reason. kLauncherUsage is the matching help text.
 */
#include "launcher_options.h"

namespace qor {

const char* const kLauncherUsage =
    "usage: qorlauncher [--dat FILE.dat] [--autostart]\n"
    "       qorlauncher --preview OUT.png [--dat FILE.dat]\n"
    "Starts the launcher. Its configuration comes from its companion .dat file (the\n"
    "executable's path with \"exe\" replaced by \"dat\" in the file name, or with \".dat\" added\n"
    "where the name holds no \"exe\").\n"
    "  --dat FILE.dat     use this .dat file instead of the companion\n"
    "  --autostart        press the start button once the chosen server is connected: the\n"
    "                     remembered account signs in and the game starts\n"
    "  --preview OUT.png  save the window as a player sees it right after start-up, offscreen\n"
    "                     (no network, no single-instance check, no message box), and end\n";

Result<LauncherOptions> parseLauncherOptions(const std::vector<std::string>& arguments) {
    LauncherOptions options;
    // Index 0 is skipped because the first argument is the program name.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const QString argument = QString::fromStdString(arguments[i]);
        if (argument == u"--help" || argument == u"-h") {
            options.help = true;
            continue;
        }
        if (argument == u"--autostart") {
            options.autostart = true;
            continue;
        }
        // Both value-taking options share one path: target points at the field to fill, so the
        // checks below apply to each alike, and anything else is an unknown argument.
        QString* target = argument == u"--dat"       ? &options.datPath
                          : argument == u"--preview" ? &options.previewPath
                                                     : nullptr;
        if (!target)
            return fail(QStringLiteral("unknown argument %1").arg(argument));
        // The value must exist and be non-empty, so "--dat" as the last argument, or followed by
        // "", fails here.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return fail(QStringLiteral("%1 needs a file name").arg(argument));
        // An empty field means the option was not given yet, because empty values are refused
        // above; a second "--preview" fails here. The value is then consumed by advancing i past
        // it.
        if (!target->isEmpty())
            return fail(QStringLiteral("%1 given twice").arg(argument));
        *target = QString::fromStdString(arguments[++i]);
    }
    return options;
}

} // namespace qor
