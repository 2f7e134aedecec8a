/*
 * Polls every 100 ms until the chosen server has an address, its probe reports connected and the
 * main window is shown. It then clicks the first shown, enabled start button and stops polling.
 */
#include "auto_start.h"

#include "app/launcher_state.h"
#include "app/log.h"
#include "controls/tu_image_button.h"

#include <QTimer>

namespace qor {

void pressStartWhenReady(const LauncherState& state, QWidget& mainForm) {
    auto* poll = new QTimer(&mainForm);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, &mainForm, [poll, &state, &mainForm] {
        if (state.directory.selected.address.isEmpty() || !state.directory.probe.FConnected ||
            !mainForm.isVisible())
            return;
        for (TuStartBtton* button : mainForm.findChildren<TuStartBtton*>()) {
            if (!button->isEnabled() || !button->isVisible())
                continue;
            // The timer is stopped before the click, so a click that runs its own event loop
            // cannot cause a second press.
            poll->stop();
            qCInfo(lcWindow) << "autostart: pressing the start button";
            button->click();
            return;
        }
    });
    poll->start();
}

} // namespace qor
