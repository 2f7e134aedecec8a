// The remembered accounts: up to five accounts that signed in on this PC, each with its password
// (when the player asked for it) and its server and display choices, offered in the main
// window's account drop-down. The store has no copy in memory: every operation reads the
// settings file, changes the store and writes it back (account_store.h).
#pragma once

#include "common/launcher_view.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace qor {

class IDialogs;
class IniFile;
struct GameSettings;

// The selected-server link's values an account remembers; the server directory owns the link.
struct AccountServerLink {
    QString& ResolutionRatio;
    QString& gSrvid;
    qint32& comBoxInfo;
    qint32& SrvCoCosPc;
};

class RememberedAccounts {
public:
    struct Parts {
        // The settings file and its default account.
        const GameSettings& settings;
        AccountServerLink link;
        // The selected server id (the settings file's default server).
        qint32& selectedServerId;
        // The store key's bytes (store::keyBytes).
        QByteArray storeKey;
    };
    struct Ports {
        IAccountView& view;
        IDialogs& dialogs;
        // The caption of the box that reports a damaged store (the application title).
        QString errorCaption;
        // The server browser rebuilt from the link, and the delayed re-selection and probe of the
        // remembered server (the connect-node timer).
        std::function<void()> ShowServerList;
        std::function<void()> startConnectNodeTimer;
    };

    static constexpr int kMaxAccounts = 5;

    RememberedAccounts(Parts parts, Ports ports);

    // Adds or updates the entry of `acount` with the link's current values; `check` 1 keeps
    // `Pw`, 2 an empty password, anything else writes nothing. A store that cannot be read is
    // left as it is. Always false (callers ignore it).
    bool SavLoginInfm(const QString& acount, const QString& Pw, int check);
    // After an accepted sign-in: SavLoginInfm for every remember-password box, with 1 when it is
    // checked and 2 when not; nothing without such a box.
    void SavePW(const QString& sid, const QString& spw);
    // At start-up, from the opened settings file (its default account already read): the
    // default account's password, server link and server id, and every account drop-down's
    // items. A store that does not parse is repaired once to its complete entries.
    void LoadRememberedAccounts(const IniFile& file);

    // The account drop-down changed: the chosen account's password and server, and the browser
    // rebuilt around it.
    void CombboxChange();
    // Focus in: the drop-down's text in black. Focus out: an empty drop-down shows the hint.
    void CombboxOnEnter();
    void CombboxOnExit();
    // The delete button: asks, then removes the drop-down's account from the store.
    void imageOnclink();

private:
    // The store of the settings file; nothing when it is empty or cannot be read.
    std::optional<QJsonObject> readStore(const IniFile& file) const;
    bool writeStore(IniFile& file, const QJsonObject& store) const;
    // The entry's values into the link, its password into the password edit.
    void takeEntry(const QJsonObject& entry);
    QJsonObject updatedEntry(QJsonObject entry, const QString& password) const;

    Parts parts_;
    Ports ports_;
};

} // namespace qor
