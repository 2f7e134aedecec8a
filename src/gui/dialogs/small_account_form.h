// The sub-account picker: one line per sub-account; shows the rules of
// account/small_account_picker.h and forwards clicks, double clicks, Enter and the button.
#pragma once

#include "account/small_account_picker.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace qor {

class TFrmSmallAccount : public QDialog, public ISmallAccountView {
    Q_OBJECT
public:
    // The lines come from the rules (SelectSmaillAccount has run).
    TFrmSmallAccount(SmallAccountPicker& rules, QWidget* parent = nullptr);
    ~TFrmSmallAccount() override;

    void closePicker() override;

    QListWidget* ListBox1;
    QPushButton* Button1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SmallAccountPicker& rules_;
};

} // namespace qor
