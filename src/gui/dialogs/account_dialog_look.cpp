/*
 * Styles the account dialogs with one style sheet and a 12 px font. The font is set on the dialog
 * itself; when a font source is given, only its family is taken. The sheet set afterwards applies
 * to every child widget. Buttons whose object name is kPrimaryButton match the QPushButton#primary
 * rules and get the gold gradient, including its hover and disabled forms.
 */
#include "dialogs/account_dialog_look.h"

#include <QWidget>

namespace qor {

namespace {

// The demo skin's colours: panel, frames, muted text, gold.
const char* const kStyle = R"(
QDialog { background: #0f1a33; color: #e9eefa; }
QGroupBox {
  border: 1px solid #24345a; border-radius: 6px; margin-top: 10px; padding: 6px 4px 4px 4px;
  color: #e8b04a; font-weight: bold;
}
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; }
QLabel { color: #8ea0c4; background: transparent; }
QLineEdit {
  background: #f5f7fc; color: #101828; border: 1px solid #3a4d78; border-radius: 4px;
  padding: 1px 6px; selection-background-color: #e8b04a;
}
QLineEdit:focus { border: 1px solid #e8b04a; }
QPushButton {
  background: #16223f; color: #e9eefa; border: 1px solid #3a4d78; border-radius: 4px;
  padding: 2px 10px;
}
QPushButton:hover { border-color: #e8b04a; }
QPushButton:pressed { background: #0b1429; }
QPushButton:disabled { color: #6b7898; border-color: #24345a; }
QPushButton#primary {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f5cb74, stop:1 #d89230);
  color: #2a1c08; border: 1px solid #f5cb74; font-weight: bold;
}
QPushButton#primary:hover { background: #f5cb74; }
QPushButton#primary:disabled { background: #5a4a2c; color: #a08a60; border-color: #5a4a2c; }
QListWidget {
  background: #16223f; color: #e9eefa; border: 1px solid #24345a; outline: none;
}
QListWidget::item { padding-left: 8px; }
QListWidget::item:selected { background: #e8b04a; color: #2a1c08; }
QListWidget::item:hover:!selected { background: #24345a; }
)";

} // namespace

void applyAccountDialogLook(QWidget& dialog, const QWidget* fontSource) {
    QFont font = dialog.font();
    // Only the family is copied, so the source's size and weight never reach the dialog.
    if (fontSource)
        font.setFamily(fontSource->font().family());
    font.setPixelSize(12);
    dialog.setFont(font);
    // The sheet sets no font size, so the 12 px font set just before stays in effect for the
    // dialog and its children.
    dialog.setStyleSheet(QString::fromLatin1(kStyle));
}

} // namespace qor
