/*
 * Builds the phone registration dialog at fixed geometry and makes it the view of its
 * PhoneRegAccount rules object. Its three buttons forward to the rules' click handlers. The rules
 * drive the dialog back through the view methods: reading both boxes, moving focus, setting the
 * send button's caption and enabled state, and hiding the dialog. The send button takes its
 * starting state from the rules before setView ties them together, and the destructor unties them.
 */
#include "dialogs/phone_reg_account_form.h"

#include "common/texts.h"
#include "dialogs/account_dialog_look.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qor {

TFrmPhoneRegAccount::TFrmPhoneRegAccount(PhoneRegAccount& rules, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      rules_(rules) {
    setObjectName(QStringLiteral("FrmPhoneRegAccount"));
    setWindowTitle(texts::kPhoneRegCaption.toString());
    setFixedSize(259, 171);

    GroupBox = new QGroupBox(texts::kPhoneRegGroup.toString(), this);
    GroupBox->setGeometry(8, 4, 243, 120);
    LabelID = new QLabel(texts::kPhoneLabel.toString(), GroupBox);
    LabelID->setGeometry(14, 30, 48, 24);
    edID = new QLineEdit(GroupBox);
    edID->setObjectName(QStringLiteral("edID"));
    edID->setGeometry(62, 30, 166, 26);
    // The line edits enforce this cap and the code box's cap of 10 while typing and on paste, so
    // the rules read at most 20 and 10 characters.
    edID->setMaxLength(20);
    LabelPwd = new QLabel(texts::kCodeLabel.toString(), GroupBox);
    LabelPwd->setGeometry(14, 74, 48, 24);
    edPwd = new QLineEdit(GroupBox);
    edPwd->setObjectName(QStringLiteral("edPwd"));
    edPwd->setGeometry(62, 74, 94, 26);
    edPwd->setMaxLength(10);
    SendRegPhoneBtn = new QPushButton(texts::kSendCode.toString(), GroupBox);
    SendRegPhoneBtn->setObjectName(QStringLiteral("SendRegPhoneBtn"));
    SendRegPhoneBtn->setGeometry(162, 74, 66, 26);
    // Only OK is the default button, so Enter in either box presses OK instead of sending a code
    // or cancelling.
    SendRegPhoneBtn->setAutoDefault(false);

    sbOK = new QPushButton(texts::kOk.toString(), this);
    sbOK->setObjectName(QLatin1StringView(kPrimaryButton));
    sbOK->setGeometry(44, 134, 80, 28);
    sbOK->setDefault(true);
    BtnCancel = new QPushButton(texts::kCancel.toString(), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(135, 134, 80, 28);
    BtnCancel->setAutoDefault(false);
    applyAccountDialogLook(*this, parent);

    connect(SendRegPhoneBtn, &QPushButton::clicked, this,
            [this] { rules_.SendRegPhoneBtnClick(); });
    connect(sbOK, &QPushButton::clicked, this, [this] { rules_.sbOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { rules_.BtnCancelClick(); });
    // The send state is copied from the rules before setView. A dialog made while the rules
    // already hold a caption or a disabled state therefore shows it from the start.
    setSendCaption(rules_.sendCaption());
    setSendEnabled(rules_.sendEnabled());
    // The view is registered only after every widget exists and the send state is set.
    rules_.setView(this);
}

TFrmPhoneRegAccount::~TFrmPhoneRegAccount() {
    rules_.setView(nullptr);
}

QString TFrmPhoneRegAccount::edIDText() const {
    return edID->text();
}

QString TFrmPhoneRegAccount::edPwdText() const {
    return edPwd->text();
}

void TFrmPhoneRegAccount::focusBox(Box box) {
    (box == Box::Phone ? edID : edPwd)->setFocus();
}

void TFrmPhoneRegAccount::setSendCaption(const QString& caption) {
    SendRegPhoneBtn->setText(caption);
}

void TFrmPhoneRegAccount::setSendEnabled(bool enabled) {
    SendRegPhoneBtn->setEnabled(enabled);
}

void TFrmPhoneRegAccount::closeDialog() {
    // Only hides, with no result code. The dialog is kept for the next showPhoneRegister, and its
    // boxes keep whatever text they hold.
    hide();
}

} // namespace qor
