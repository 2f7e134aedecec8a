// The launcher's window as a player sees it: the main window over the splash window.
#pragma once

#include <QImage>

namespace qor {

class TMainForm;
class TSplashForm_Login_Qorvan;

// Renders both windows offscreen into one picture of the main window's size (at least one
// pixel), transparent where neither paints.
QImage composeLauncherWindow(TSplashForm_Login_Qorvan& splash, TMainForm& main);

} // namespace qor
