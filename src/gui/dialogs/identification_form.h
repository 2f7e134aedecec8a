// The real-name verification dialog: shows the rules of account/identification.h and forwards
// its button and its closing. Made once; closing hides it and empties its boxes.
#pragma once

#include "account/identification.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor {

class TFrmIdentification : public QDialog, public IIdentificationView {
    Q_OBJECT
public:
    TFrmIdentification(Identification& rules, QWidget* parent = nullptr);
    ~TFrmIdentification() override;

    QString edNameText() const override;
    QString edPIDText() const override;
    void clearBoxes() override;
    void focusBox(Box box) override;
    void setOkEnabled(bool enabled) override;
    void closeDialog() override;

    // Every way of closing ends here: FormClose runs.
    void done(int result) override;

    QGroupBox* GroupBox;
    QLabel* LabelName;
    QLineEdit* edName;
    QLabel* LabelPID;
    QLineEdit* edPID;
    QPushButton* sbOK;

private:
    Identification& rules_;
};

} // namespace qor
