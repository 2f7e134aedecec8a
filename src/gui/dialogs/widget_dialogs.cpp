/*
 * Maps the IDialogs icons and button sets to a QMessageBox, shows it modally with exec, and maps
 * the button the user pressed back to an IDialogs answer.
 */
#include "dialogs/widget_dialogs.h"

#include <QMessageBox>

namespace qor {

namespace {

QMessageBox::Icon boxIcon(IDialogs::Icon icon) {
    switch (icon) {
    case IDialogs::Icon::Information:
        return QMessageBox::Information;
    case IDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case IDialogs::Icon::Error:
        return QMessageBox::Critical;
    case IDialogs::Icon::Question:
        return QMessageBox::Question;
    case IDialogs::Icon::None:
        break;
    }
    // Icon::None, and any value outside the enum, shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(IDialogs::Buttons buttons) {
    switch (buttons) {
    case IDialogs::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case IDialogs::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case IDialogs::Buttons::Ok:
        break;
    }
    // Buttons::Ok, and any value outside the enum, shows a single Ok button.
    return QMessageBox::Ok;
}

} // namespace

IDialogs::Answer WidgetDialogs::messageBox(const QString& text, const QString& caption, Icon icon,
                                           Buttons buttons) {
    QMessageBox box(boxIcon(icon), caption, text, boxButtons(buttons), parent_);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other result, such as Cancel or closing the box with Escape or the title bar, gives the
    // refusing answer of the set. For example, Ok alone gives Ok, YesNo gives No and OkCancel
    // gives Cancel.
    default:
        return buttons == Buttons::Ok      ? Answer::Ok
               : buttons == Buttons::YesNo ? Answer::No
                                           : Answer::Cancel;
    }
}

} // namespace qor
