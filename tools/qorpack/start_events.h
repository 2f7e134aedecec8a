// What `qorpack check start` prints, one JSON object per line on stdout, and the headless ports
// through which the launcher's flows reach it: the status line, message boxes answered from the
// options and the update window.
#pragma once

#include "common/dialogs.h"
#include "common/status_line.h"
#include "update/upgrade_window.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>

namespace qor::pack {

class StartEvents final : public IStatusLine, public IDialogs, public IUpgradeWindows {
public:
    // {"event": "status", "type", "text"}
    void Print(TMessageType type, const QString& message) override;
    // {"event": "dialog", "caption", "text", "answer"}; `answerBox` decides, else a box with a
    // choice is cancelled (No for Yes/No) and a box with Ok only is closed with Ok.
    Answer messageBox(const QString& text, const QString& caption, Icon icon,
                      Buttons buttons) override;
    std::function<std::optional<Answer>(const QString& text, const QString& caption)> answerBox;
    // The same event for a dialog other than a message box (the account dialogs).
    void dialog(const QString& caption, const QString& text, const QString& answer);
    // {"event": "file", "path"}
    void file(const QString& path);
    // {"event": "start", "program", "arguments", "cwd"}
    void start(const QString& program, const QStringList& arguments, const QString& cwd);
    // {"event": "result", "outcome", "reason"}
    void result(const QString& outcome, const QString& reason);

    // The update window without a window: its status texts go to stderr.
    std::unique_ptr<IUpgradeWindow> createUpgradeWindow() override;

private:
    static void line(const QJsonObject& object);
};

} // namespace qor::pack
