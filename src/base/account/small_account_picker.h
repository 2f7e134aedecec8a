// The rules of the sub-account picker (TFrmSmallAccount): the sub-accounts of a sign-in reply,
// one line each, the first chosen at once; confirming signs in as the chosen one and continues
// the start. A window shows the lines and forwards clicks and keys; closing it without a
// confirmation leaves confirmed() false.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace qor {

struct SignInState;

struct SubAccount {
    QString nickname;
    qint64 smallId = 0;
};

// What the rules ask of the picker's window.
class ISmallAccountView {
public:
    // Ends the modal display.
    virtual void closePicker() = 0;

protected:
    ~ISmallAccountView() = default;
};

class SmallAccountPicker {
public:
    static constexpr int kEnterKey = 13;

    // `sendSecLogin` is the sub-account sign-in (TuClientApp.SendSecLogin), `startGame` the
    // start operation.
    SmallAccountPicker(SignInState& state, std::function<bool(const QString&)> sendSecLogin,
                       std::function<void()> startGame);

    void setView(ISmallAccountView* view) { view_ = view; }

    // The lines in reply order; the first is selected and chosen.
    void SelectSmaillAccount(const QList<SubAccount>& list);
    // The player selected line `row` (-1: none): its small_id becomes the chosen id.
    void ListBox1Click(int row);
    void ListBox1DblClick();
    // Enter confirms when a line is selected.
    void ListBox1KeyDown(int key);
    void Button1Click();
    // Signs in as the chosen sub-account; on success continues the start and closes.
    void GotoSecLogin();

    const QList<SubAccount>& items() const { return items_; }
    int selectedRow() const { return selected_; }
    bool confirmed() const { return confirmed_; }

private:
    SignInState& state_;
    std::function<bool(const QString&)> sendSecLogin_;
    std::function<void()> startGame_;
    ISmallAccountView* view_ = nullptr;
    QList<SubAccount> items_;
    int selected_ = -1;
    bool confirmed_ = false;
};

} // namespace qor
