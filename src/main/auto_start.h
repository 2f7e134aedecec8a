// --autostart: the start button pressed for the player once the launcher is ready for it, as a
// desktop shortcut that goes straight into the game would (the remembered account signs in).
#pragma once

class QWidget;

namespace qor {

class LauncherState;

// Presses the main window's start button once, as soon as the chosen server's probe has
// connected and the button is shown and enabled.
void pressStartWhenReady(const LauncherState& state, QWidget& mainForm);

} // namespace qor
