/*
 * Builds the real-name verification dialog at fixed geometry and makes it the view of its
 * Identification rules object. The OK button forwards to sbOKClick. Every way of closing passes
 * through done, which calls FormClose before the dialog closes. The constructor registers the
 * dialog with setView and the destructor clears it again, so the rules are not left holding a
 * deleted view.
 */
#include "dialogs/identification_form.h"

#include "common/texts.h"
#include "dialogs/account_dialog_look.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qor {

TFrmIdentification::TFrmIdentification(Identification& rules, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      rules_(rules) {
    setObjectName(QStringLiteral("FrmIdentification"));
    setWindowTitle(texts::kIdentificationCaption.toString());
    setFixedSize(363, 192);

    GroupBox = new QGroupBox(texts::kIdentificationGroup.toString(), this);
    GroupBox->setGeometry(10, 4, 343, 134);
    LabelName = new QLabel(texts::kNameLabel.toString(), GroupBox);
    LabelName->setGeometry(20, 34, 76, 26);
    edName = new QLineEdit(GroupBox);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setGeometry(100, 34, 222, 26);
    LabelPID = new QLabel(texts::kIdCardLabel.toString(), GroupBox);
    LabelPID->setGeometry(20, 82, 76, 26);
    edPID = new QLineEdit(GroupBox);
    edPID->setObjectName(QStringLiteral("edPID"));
    edPID->setGeometry(100, 82, 222, 26);

    sbOK = new QPushButton(texts::kOk.toString(), this);
    sbOK->setObjectName(QLatin1StringView(kPrimaryButton));
    sbOK->setGeometry(136, 150, 90, 30);
    sbOK->setDefault(true);
    // The parent supplies only the font family, and a null parent keeps the dialog's own family.
    applyAccountDialogLook(*this, parent);

    connect(sbOK, &QPushButton::clicked, this, [this] { rules_.sbOKClick(); });
    // setView comes last, so the rules only reach the view after every box and button exists.
    rules_.setView(this);
}

TFrmIdentification::~TFrmIdentification() {
    rules_.setView(nullptr);
}

QString TFrmIdentification::edNameText() const {
    return edName->text();
}

QString TFrmIdentification::edPIDText() const {
    return edPID->text();
}

void TFrmIdentification::clearBoxes() {
    edName->clear();
    edPID->clear();
}

void TFrmIdentification::focusBox(Box box) {
    (box == Box::Name ? edName : edPID)->setFocus();
}

void TFrmIdentification::setOkEnabled(bool enabled) {
    sbOK->setEnabled(enabled);
}

void TFrmIdentification::closeDialog() {
    // Going through done means FormClose also runs when the rules themselves ask for the close.
    done(Accepted);
}

void TFrmIdentification::done(int result) {
    // FormClose runs before the base hides the dialog and ends any exec loop. This holds for the
    // OK path, for Escape and for the close button alike, since each of them ends in done.
    rules_.FormClose();
    QDialog::done(result);
}

} // namespace qor
