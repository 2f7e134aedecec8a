/*
 * Builds the sub-account picker from a SmallAccountPicker: one list row for each item the rules
 * hold, with that item's smallId stored under Qt::UserRole, and a confirm button below the list.
 * Row changes, double clicks, the button and Enter in the list all go to the rules, which decide
 * what happens next. The rules call back through setView, which is set at the end of construction
 * and cleared in the destructor. closePicker ends the dialog with accept.
 */
#include "dialogs/small_account_form.h"

#include "common/texts.h"
#include "dialogs/account_dialog_look.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace qor {

TFrmSmallAccount::TFrmSmallAccount(SmallAccountPicker& rules, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      rules_(rules) {
    setObjectName(QStringLiteral("FrmSmallAccount"));
    setWindowTitle(texts::kSubAccountCaption.toString());
    setFixedSize(176, 200);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The list fills the 200-pixel client height except the bottom 33 pixels (rows 167 to 199),
    // which the button takes.
    ListBox1->setGeometry(0, 0, 176, 200 - 33);
    ListBox1->setUniformItemSizes(true);
    for (const SubAccount& account : rules_.items()) {
        auto* item = new QListWidgetItem(account.nickname, ListBox1);
        item->setData(Qt::UserRole, account.smallId);
        item->setSizeHint(QSize(0, 20));
    }
    // The rules' row is selected before the signals are connected, so this first selection never
    // reaches ListBox1Click.
    ListBox1->setCurrentRow(rules_.selectedRow());
    ListBox1->installEventFilter(this);
    Button1 = new QPushButton(texts::kSubAccountConfirm.toString(), this);
    Button1->setObjectName(QLatin1StringView(kPrimaryButton));
    Button1->setGeometry(0, 200 - 33, 176, 33);
    // Not auto-default: Enter in the list goes through the event filter below to the rules as
    // kEnterKey.
    Button1->setAutoDefault(false);
    applyAccountDialogLook(*this, parent);

    connect(ListBox1, &QListWidget::currentRowChanged, this,
            [this](int row) { rules_.ListBox1Click(row); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { rules_.ListBox1DblClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { rules_.Button1Click(); });
    // Registered only after every widget exists, so the rules never call into a half-built view.
    rules_.setView(this);
}

TFrmSmallAccount::~TFrmSmallAccount() {
    // Clears the rules' pointer so they do not call into a destroyed dialog.
    rules_.setView(nullptr);
}

void TFrmSmallAccount::closePicker() {
    accept();
}

bool TFrmSmallAccount::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            rules_.ListBox1KeyDown(SmallAccountPicker::kEnterKey);
            // Consuming the key keeps it from also reaching the dialog's own Enter handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qor
