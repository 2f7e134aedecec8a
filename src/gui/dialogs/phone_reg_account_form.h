// The phone registration dialog: shows the rules of account/phone_reg_account.h and forwards
// its buttons. Made once; closing only hides it.
#pragma once

#include "account/phone_reg_account.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor {

class TFrmPhoneRegAccount : public QDialog, public IPhoneRegAccountView {
    Q_OBJECT
public:
    TFrmPhoneRegAccount(PhoneRegAccount& rules, QWidget* parent = nullptr);
    ~TFrmPhoneRegAccount() override;

    QString edIDText() const override;
    QString edPwdText() const override;
    void focusBox(Box box) override;
    void setSendCaption(const QString& caption) override;
    void setSendEnabled(bool enabled) override;
    void closeDialog() override;

    QGroupBox* GroupBox;
    QLabel* LabelID;
    QLineEdit* edID;
    QLabel* LabelPwd;
    QLineEdit* edPwd;
    QPushButton* SendRegPhoneBtn;
    QPushButton* sbOK;
    QPushButton* BtnCancel;

private:
    PhoneRegAccount& rules_;
};

} // namespace qor
