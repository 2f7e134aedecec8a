// The update window as the download engine sees it: what it shows and how it closes. The
// launcher's window implements it; tests and qorpack fake it.
#pragma once

#include <QString>

#include <memory>

namespace qor {

// What the window hands to the update flow while it is shown.
class IUpgradeWindowEvents {
public:
    virtual void stopPressed() = 0;
    // The window wants to close (its close box, or closeWindow): false keeps it open.
    virtual bool closeQuery() = 0;

protected:
    ~IUpgradeWindowEvents() = default;
};

class IUpgradeWindow {
public:
    virtual ~IUpgradeWindow() = default;

    virtual void showStatus(const QString& text) = 0;
    // The bars run from 0 to `maximum` (64-bit: a package may exceed 2 GiB); a maximum of 0
    // shows an empty bar.
    virtual void showCurrentProgress(qint64 position, qint64 maximum) = 0;
    virtual void showOverallProgress(qint64 position, qint64 maximum) = 0;
    // Shows the window modally (every event runs meanwhile) and returns once it has closed.
    virtual void showModal(IUpgradeWindowEvents& events) = 0;
    // Asks the shown window to close; the events' closeQuery decides.
    virtual void closeWindow() = 0;
};

// Makes a fresh window for each run.
class IUpgradeWindows {
public:
    virtual std::unique_ptr<IUpgradeWindow> createUpgradeWindow() = 0;

protected:
    ~IUpgradeWindows() = default;
};

} // namespace qor
