// The launcher's borderless main window; its controls come from the skin.
#pragma once

#include <QWidget>

#include <optional>

namespace qor {

class LauncherState;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    // A window of the splash window, so that only the splash window has a task-bar button.
    TMainForm(LauncherState& state, QWidget* splash);

    // Creation: the home path.
    void FormCreate();
    // The status line: colour (0xRRGGBB; none keeps it) and text of every status label.
    void showStatus(std::optional<quint32> rgb, const QString& text);

    bool SkinLoaded = false;

private:
    LauncherState& state_;
};

} // namespace qor
