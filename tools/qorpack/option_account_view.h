// The main window's account and password edits of a headless check, holding the texts given on
// the command line.
#pragma once

#include "common/launcher_view.h"

namespace qor::pack {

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
