// The account dialogs of a headless check, answered from the command line: the sub-account
// picker confirms the given small_id, the real-name dialog submits the given name and number
// through the launcher's own rules; without an answer a dialog is closed. Each dialog is
// reported as one dialog event with its answer ("closed" when none was given).
#pragma once

#include "account/account_dialogs.h"
#include "account/identification.h"
#include "account/small_account_picker.h"
#include "common/texts.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace qor::pack {

// The real-name dialog's boxes, filled from the options.
class IdentificationAnswers final : public IIdentificationView {
public:
    IdentificationAnswers(QString name, QString number)
        : name_(std::move(name)), number_(std::move(number)) {}
    QString edNameText() const override { return name_; }
    QString edPIDText() const override { return number_; }
    void clearBoxes() override {}
    void focusBox(Box) override {}
    void setOkEnabled(bool) override {}
    void closeDialog() override {}

private:
    QString name_;
    QString number_;
};

class AnsweredDialogs final : public IAccountDialogs {
public:
    // {"event": "dialog", "caption", "text", "answer"}
    using DialogEvent =
        std::function<void(const QString& caption, const QString& text, const QString& answer)>;

    AnsweredDialogs(Identification& identification, DialogEvent report)
        : identification_(identification), report_(std::move(report)) {}

    std::optional<qint64> subAccount;
    std::optional<std::pair<QString, QString>> realName; // name, identity-card number
    // The real-name dialog was shown and the given name and number were sent.
    bool realNameSubmitted = false;

    void showSubAccountPicker(SmallAccountPicker& picker) override {
        QStringList lines;
        int row = -1;
        for (qsizetype i = 0; i < picker.items().size(); ++i) {
            lines.append(picker.items()[i].nickname);
            if (subAccount && picker.items()[i].smallId == *subAccount && row < 0)
                row = int(i);
        }
        report_(texts::kSubAccountCaption.toString(), lines.join(u'\n'),
                row >= 0 ? QString::number(*subAccount) : QStringLiteral("closed"));
        if (row < 0)
            return;
        picker.ListBox1Click(row);
        picker.Button1Click();
    }
    void showIdentification() override {
        const QString caption = texts::kIdentificationCaption.toString();
        if (!realName) {
            report_(caption, QString(), QStringLiteral("closed"));
            return;
        }
        report_(caption, QString(), QStringLiteral("submitted"));
        realNameSubmitted = true;
        IdentificationAnswers boxes(realName->first, realName->second);
        identification_.setView(&boxes);
        identification_.sbOKClick();
        identification_.FormClose();
        identification_.setView(nullptr);
    }
    void showPhoneRegister() override {}

private:
    Identification& identification_;
    DialogEvent report_;
};

} // namespace qor::pack
