// Window handling shared by the forms: dragging a window by a mouse-down on it or on one of its
// controls: the window follows the mouse until the button is released.
#pragma once

class QImage;
class QMouseEvent;
class QRegion;
class QWidget;

namespace qor {

// Starts moving `window` with the mouse pressed on `control` (the window itself or a control
// on it). The window system moves it where it can; otherwise `control` steers it by the mouse
// moves it receives until the release.
void dragWindow(QWidget* window, QWidget* control, const QMouseEvent* press);

// The window system can give a window a shape (the offscreen platform cannot).
bool windowShapesSupported();
// Where a picture is not fully transparent.
QRegion opaqueRegion(const QImage& picture);

} // namespace qor
