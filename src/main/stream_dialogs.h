// Message boxes as lines on stderr, for a launcher whose windows nobody sees (--preview, the
// offscreen platform): each box is answered as if the player closed it.
#pragma once

#include "common/dialogs.h"

namespace qor {

class StreamDialogs final : public IDialogs {
public:
    Answer messageBox(const QString& text, const QString& caption, Icon icon,
                      Buttons buttons) override;
};

} // namespace qor
