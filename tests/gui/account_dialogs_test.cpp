// The account dialogs as windows, offscreen: their captions, sizes and controls, and that what
// the player does reaches the rules (whose every message the base tests compare).
#include "account/sign_in.h"
#include "account/sign_in_state.h"
#include "account/small_account_picker.h"
#include "app/client_app.h"
#include "app/launcher_state.h"
#include "dialogs/account_dialog_windows.h"
#include "dialogs/identification_form.h"
#include "dialogs/phone_reg_account_form.h"
#include "dialogs/small_account_form.h"

#include "fake_window.h"
#include "qstring_printer.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Members are built in declaration order. State and dialogs therefore exist before the app that
// takes them, and main exists before the windows that take its address. Registering the windows
// lets the app's show calls reach real forms.
struct Windows {
    LauncherState state;
    FakeDialogs dialogs;
    TuClientApp app{state, dialogs};
    QWidget main;
    AccountDialogWindows windows{app, &main};
    Windows() {
        main.setGeometry(100, 100, 600, 400);
        app.setAccountDialogs(&windows);
    }
};

} // namespace

TEST(AccountDialogWindows, PhoneRegistrationLooksAsDesignedAndForwardsItsButtons) {
    Windows w;
    w.app.ShowPhoneRegister();
    TFrmPhoneRegAccount& form = *w.windows.phoneRegister();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "手机账号注册");
    EXPECT_EQ(form.size(), QSize(259, 171));
    EXPECT_EQ(form.GroupBox->title(), "注册账号");
    EXPECT_EQ(form.LabelID->text(), "手机号");
    EXPECT_EQ(form.LabelPwd->text(), "验证码");
    EXPECT_EQ(form.edID->maxLength(), 20);
    EXPECT_EQ(form.edPwd->maxLength(), 10);
    EXPECT_EQ(form.SendRegPhoneBtn->text(), "发送");
    EXPECT_EQ(form.sbOK->text(), "确定");
    EXPECT_TRUE(form.sbOK->isDefault());
    EXPECT_EQ(form.BtnCancel->text(), "取消");

    // The seven digits entered are fewer than the length the message demands, so OK is expected to
    // raise exactly one box.
    QTest::keyClicks(form.edID, "1380000");
    QTest::mouseClick(form.sbOK, Qt::LeftButton);
    ASSERT_EQ(w.dialogs.boxes.size(), 1);
    EXPECT_EQ(w.dialogs.boxes[0].text, "手机号长度必须大于11位！");
    // Cancel only hides: the typed number stays for the next showing.
    QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    w.app.ShowPhoneRegister();
    EXPECT_EQ(form.edID->text(), "1380000");
}

TEST(AccountDialogWindows, RealNameDialogLooksAsDesignedAndEmptiesWhenClosed) {
    Windows w;
    w.windows.showIdentification();
    TFrmIdentification& form = *w.windows.identification();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Qor工作室实名认证系统 ");
    EXPECT_EQ(form.size(), QSize(363, 192));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.GroupBox->title(), "实名认证");
    EXPECT_EQ(form.LabelName->text(), "姓名");
    EXPECT_EQ(form.LabelPID->text(), "身份证号码");
    EXPECT_EQ(form.sbOK->text(), "确定");

    // A name without an ID number is expected to stop at the empty-ID message.
    form.edName->setText("张三");
    QTest::mouseClick(form.sbOK, Qt::LeftButton);
    ASSERT_EQ(w.dialogs.boxes.size(), 1);
    EXPECT_EQ(w.dialogs.boxes[0].text, "身份证不可为空！");
    // Closing the dialog is expected to empty the fields and leave OK enabled again.
    form.close();
    EXPECT_TRUE(form.edName->text().isEmpty());
    EXPECT_TRUE(form.sbOK->isEnabled());
}

TEST(AccountDialogWindows, PickerShowsTheLinesAndConfirmsTheSelectedOne) {
    Windows w;
    w.state.signIn.userId = "10001";
    bool started = false;
    // The picker sends through the app's secondary login and marks started when the game would
    // start.
    SmallAccountPicker picker(
        w.state.signIn, [&](const QString& id) { return w.app.SendSecLogin(id); },
        [&] { started = true; });
    // Three sub-accounts with ids 301 to 303. The first row is expected to be selected by default.
    picker.SelectSmaillAccount({{"甲号", 301}, {"乙号", 302}, {"丙号", 303}});
    bool shown = false;
    // The checks and the click run on the shown form inside this hook. Row 1 is chosen there, so
    // the id 302 is expected below.
    w.windows.onPickerShown = [&](TFrmSmallAccount& form) {
        shown = true;
        EXPECT_EQ(form.windowTitle(), "可用账号选择");
        EXPECT_EQ(form.size(), QSize(176, 200));
        ASSERT_EQ(form.ListBox1->count(), 3);
        EXPECT_EQ(form.ListBox1->item(2)->text(), "丙号");
        EXPECT_EQ(form.ListBox1->currentRow(), 0);
        EXPECT_EQ(form.Button1->text(), "确认登录游戏");
        EXPECT_EQ(form.Button1->height(), 33);
        form.ListBox1->setCurrentRow(1);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    };
    w.windows.showSubAccountPicker(picker);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(picker.confirmed());
    EXPECT_TRUE(started);
    EXPECT_EQ(w.state.signIn.chosenSubAccountId, "302");
}
