// The look of the account dialogs: the launcher's dark blue panels with gold accents, in the
// main window's font.
#pragma once

class QWidget;

namespace qor {

// Applies the look to `dialog` and its children; `fontSource` (the main window, may be none)
// gives the font family.
void applyAccountDialogLook(QWidget& dialog, const QWidget* fontSource);

// The object name that gives a button the gold look of the launcher's start button.
inline constexpr const char* kPrimaryButton = "primary";

} // namespace qor
