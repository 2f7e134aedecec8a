// What `qorpack check start` prints, one JSON object per line on stdout, and the headless ports
// through which the launcher's flows reach it: the status line, message boxes answered from the
// options, the update window, and the main window's account controls holding the options.
#pragma once

#include "common/dialogs.h"
#include "common/launcher_view.h"
#include "common/status_line.h"
#include "update/upgrade_window.h"

#include <QEventLoop>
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

// The account edit and password edit of a skin that has both, holding the options' texts.
class OptionAccountView final : public IAccountView {
public:
    OptionAccountView(QString account, QString password)
        : account_(std::move(account)), password_(std::move(password)) {}
    bool hasAccountEdit() const override { return true; }
    QString accountEditText() const override { return account_; }
    void setAccountEditText(const QString& text) override { account_ = text; }
    void setAccountEditHelpText(const QString&) override {}
    bool hasPasswordEdit() const override { return true; }
    QString passwordText() const override { return password_; }
    void setPasswordText(const QString& text) override { password_ = text; }
    bool hasAccountCombobox() const override { return false; }
    QString accountComboboxText() const override { return {}; }
    void setAccountComboboxText(const QString&, TextLook) override {}
    void setAccountComboboxLook(TextLook) override {}
    QStringList accountComboboxTexts() const override { return {}; }
    void setAccountItems(const QStringList&) override {}
    bool hasRememberBox() const override { return false; }
    bool rememberBoxChecked() const override { return false; }
    void setRememberBoxChecked(bool) override {}
    QList<bool> rememberBoxStates() const override { return {}; }

private:
    QString account_;
    QString password_;
};

} // namespace qor::pack
