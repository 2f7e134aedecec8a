// The sign-in values the process keeps: the account subsystem's part of the launcher's state.
#pragma once

#include <QString>

namespace qor {

struct SignInState {
    // The sign-in texts. An empty user id means nobody is signed in.
    QString userName; // the typed account, or the reply's ext username when it gives one
    QString userId;
    QString token; // sent as X-Token with the real-name request, handed to the game client
    // Set by every accepted sign-in; cleared once a sub-account has been chosen.
    bool subAccountPending = false;
    // The small_id of the sub-account chosen in the picker, as decimal text; empty when none.
    QString chosenSubAccountId;
    // The sign-in was accepted: the launch phase may run.
    bool boLoginSucess = false;
    // The next SendLogin is an SMS-code sign-in (set by a sign-in code request).
    bool FboPhoneLogin = false;
};

// What the start button does with this state.
enum class SignInStage {
    NotSignedIn, // user id empty: the sign-in phase
    SignedIn,    // user id set and boLoginSucess: the launch phase
    Held,        // user id set, boLoginSucess not: nothing (verification pending, a minor...)
};

inline SignInStage signInStage(const SignInState& state) {
    if (state.userId.isEmpty())
        return SignInStage::NotSignedIn;
    return state.boLoginSucess ? SignInStage::SignedIn : SignInStage::Held;
}

} // namespace qor
