// The window side's message boxes: the only way the rules in base show one. The launcher's
// windows implement it; tests fake it.
#pragma once

#include <QString>

namespace qor {

class IDialogs {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

    // A modal box; returns the button the player chose (closing the box counts as Cancel or No,
    // or Ok for a box with only Ok).
    virtual Answer messageBox(const QString& text, const QString& caption, Icon icon,
                              Buttons buttons) = 0;

protected:
    ~IDialogs() = default;
};

} // namespace qor
