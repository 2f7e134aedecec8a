/*
 * Answers message boxes without a window: each box is printed to stderr as its caption and text in
 * UTF-8, and the answer returned is the one for dismissing it, so Ok alone gives Ok, otherwise
 * Cancel or No.
 */
#include "stream_dialogs.h"

#include <cstdio>

namespace qor {

IDialogs::Answer StreamDialogs::messageBox(const QString& text, const QString& caption, Icon,
                                           Buttons buttons) {
    std::fprintf(stderr, "qorlauncher: message \"%s\": %s\n", caption.toUtf8().constData(),
                 text.toUtf8().constData());
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    return Answer::Cancel;
}

} // namespace qor
