/*
 * Keeps the picker's sub-account lines; selecting one writes its small_id into the shared
 * SignInState, and each confirming path runs GotoSecLogin, which signs in with that id and on
 * success continues the start and closes the window.
 */
#include "account/small_account_picker.h"

#include "account/sign_in_state.h"

namespace qor {

SmallAccountPicker::SmallAccountPicker(SignInState& state,
                                       std::function<bool(const QString&)> sendSecLogin,
                                       std::function<void()> startGame)
    : state_(state), sendSecLogin_(std::move(sendSecLogin)), startGame_(std::move(startGame)) {}

void SmallAccountPicker::SelectSmaillAccount(const QList<SubAccount>& list) {
    items_ = list;
    // An empty list passes -1, which ListBox1Click ignores, leaving chosenSubAccountId as it was.
    ListBox1Click(items_.isEmpty() ? -1 : 0);
}

void SmallAccountPicker::ListBox1Click(int row) {
    if (row < 0 || row >= items_.size())
        return;
    selected_ = row;
    state_.chosenSubAccountId = QString::number(items_[row].smallId);
}

void SmallAccountPicker::ListBox1DblClick() {
    GotoSecLogin();
}

void SmallAccountPicker::ListBox1KeyDown(int key) {
    if (key == kEnterKey && selected_ >= 0)
        GotoSecLogin();
}

void SmallAccountPicker::Button1Click() {
    GotoSecLogin();
}

void SmallAccountPicker::GotoSecLogin() {
    // Once confirmed, later confirmations do nothing; a refused sign-in keeps the picker open for
    // another try.
    if (confirmed_ || !sendSecLogin_(state_.chosenSubAccountId))
        return;
    confirmed_ = true;
    state_.subAccountPending = false;
    if (startGame_)
        startGame_();
    if (view_)
        view_->closePicker();
}

} // namespace qor
