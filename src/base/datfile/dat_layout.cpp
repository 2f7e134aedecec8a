/*
 * Derives the name of the .dat file that sits beside a launcher executable.
 */
#include "datfile/dat_layout.h"

#include <algorithm>

namespace qor::dat {

QString companionPath(const QString& executablePath, PathRules rules) {
    qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
    if (rules == PathRules::Windows)
        nameStart = std::max(nameStart, executablePath.lastIndexOf(u'\\') + 1);
    // Every "exe" in the name is replaced: under Windows rules "C:\g\qor.exe" gives
    // "C:\g\qor.dat"; under Posix rules a backslash is no separator.
    QString name = executablePath.mid(nameStart);
    if (name.contains(QLatin1StringView("exe")))
        return executablePath.left(nameStart) +
               name.replace(QLatin1StringView("exe"), QLatin1StringView("dat"));
    return rules == PathRules::Windows ? executablePath
                                       : executablePath + QLatin1StringView(".dat");
}

} // namespace qor::dat
