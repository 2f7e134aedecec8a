/*
 * Keeps the remembered sign-in accounts as a JSON object encoded into one key of the settings
 * file, and moves their values between that store, the selected-server link and the account view.
 * Every operation opens the INI file again, decodes the store through readStore with
 * parts_.storeKey, edits the array under store::kUsername, then re-encodes and saves it through
 * writeStore. Saving (SavePW into SavLoginInfm) adds or refreshes entries from the link's current
 * values. Loading, drop-down changes and deletion all find entries by comparing the account text
 * exactly, and copy a match back through takeEntry.
 */
#include "settings/remembered_accounts.h"

#include "codec/ansi_text.h"
#include "common/dialogs.h"
#include "common/texts.h"
#include "model/json_access.h"
#include "settings/account_store.h"
#include "settings/game_settings.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"
#include "settings/settings_log.h"

#include <QJsonArray>

namespace qor {

namespace {

// A missing store::kUsername value, or one that is not an array, gives an empty array, so callers
// treat that as a store with no entries.
QJsonArray entriesOf(const QJsonObject& store) {
    return store.value(store::kUsername).toArray();
}

// Names come out in the store's order, which is also the order of the drop-down items.
QStringList accountsOf(const QJsonArray& entries) {
    QStringList accounts;
    for (const QJsonValue& entry : entries)
        accounts.append(store::text(entry.toObject(), store::kAcount));
    return accounts;
}

} // namespace

RememberedAccounts::RememberedAccounts(Parts parts, Ports ports)
    : parts_(std::move(parts)), ports_(std::move(ports)) {}

// Reading with an empty default means that a missing key and an empty value both give nothing,
// without a warning; only decode and parse failures are logged.
std::optional<QJsonObject> RememberedAccounts::readStore(const IniFile& file) const {
    const QString pams = file.readString(profile::kStoreSection, profile::kStoreKey, QString());
    if (pams.isEmpty())
        return std::nullopt;
    // Starts as a failure and is replaced in both branches below, so one check covers a decode
    // error and a parse error.
    Result<QJsonObject> store = fail(QString());
    if (const Result<QString> text = store::decodeText(pams, parts_.storeKey); !text)
        store = fail(text.error());
    else
        store = store::parse(*text);
    if (!store) {
        qCWarning(lcSettings).noquote() << "the remembered accounts are not read:" << store.error();
        return std::nullopt;
    }
    return *store;
}

// Encodes first, so an encoding error leaves the file untouched; otherwise the whole file is
// saved. Both failures are logged here, and callers that ignore the result lose nothing but the
// bool.
bool RememberedAccounts::writeStore(IniFile& file, const QJsonObject& store) const {
    const Result<QString> pams = store::encode(store, parts_.storeKey);
    if (!pams) {
        qCWarning(lcSettings).noquote()
            << "the remembered accounts are not written:" << pams.error();
        return false;
    }
    file.writeString(profile::kStoreSection, profile::kStoreKey, *pams);
    if (const Status saved = file.save(); !saved) {
        qCWarning(lcSettings).noquote()
            << "the remembered accounts are not written:" << saved.error();
        return false;
    }
    return true;
}

// The entry is taken by value, so the caller's copy is unchanged. Only the password and the four
// link values are overwritten; other keys, the account name among them, are kept.
QJsonObject RememberedAccounts::updatedEntry(QJsonObject entry, const QString& password) const {
    entry.insert(store::kPw, store::protectPw(password));
    entry.insert(store::kGSrvid, parts_.link.gSrvid);
    entry.insert(store::kDip, parts_.link.ResolutionRatio);
    entry.insert(store::kComBoxId, parts_.link.comBoxInfo);
    entry.insert(store::kPcSign, parts_.link.SrvCoCosPc);
    return entry;
}

bool RememberedAccounts::SavLoginInfm(const QString& acount, const QString& Pw, int check) {
    if (check != 1 && check != 2)
        return false;
    const QString password = check == 1 ? Pw : QString();
    if (parts_.settings.fileName.isEmpty())
        return false;
    // The check comes before the file is opened, so nothing is written for such a name.
    if (!ansiHolds(acount)) {
        // Stored, it would come back as another name ("player???").
        qCWarning(lcSettings).noquote()
            << "the account is not remembered: the ANSI code page cannot hold its name";
        return false;
    }
    Result<IniFile> file = IniFile::open(parts_.settings.fileName);
    if (!file) {
        qCWarning(lcSettings).noquote() << "the account is not remembered:" << file.error();
        return false;
    }
    // Built before the store is read because it serves both a brand-new store and an appended
    // entry.
    const QJsonObject fresh =
        updatedEntry(QJsonObject{{store::kAcount.toString(), acount}}, password);
    // With no store section yet, the new store holds only this entry; a failed write is already
    // logged inside writeStore.
    if (!file->sectionExists(profile::kStoreSection)) {
        writeStore(*file, QJsonObject{{store::kUsername.toString(), QJsonArray{fresh}}});
        return false;
    }
    std::optional<QJsonObject> store = readStore(*file);
    if (!store)
        return false; // a damaged store stays as it is until loading repairs it

    QJsonArray entries = entriesOf(*store);
    bool matched = false;
    // The loop does not stop at the first match, so every duplicate entry of the account is
    // refreshed where it stands.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries[i].toObject();
        if (store::text(entry, store::kAcount) != acount)
            continue;
        entries[i] = updatedEntry(entry, password); // in its place
        matched = true;
    }
    // New entries are appended at the end, so index 0 is the oldest. Example: five entries and a
    // new account, so removeFirst leaves four and the append brings the count back to five.
    if (!matched) {
        if (entries.size() >= kMaxAccounts)
            entries.removeFirst();
        entries.append(fresh);
    }
    store->insert(store::kUsername, entries);
    writeStore(*file, *store);
    return false;
}

// Each box triggers a full read and rewrite, so the last box decides. Example: a checked box then
// an unchecked one first stores the password, then overwrites it with an empty one.
void RememberedAccounts::SavePW(const QString& sid, const QString& spw) {
    for (const bool checked : ports_.view.rememberBoxStates())
        SavLoginInfm(sid, spw, checked ? 1 : 2);
}

// The password passes through revealPw; the combo-box id and the sign come out as integers through
// json::integer.
void RememberedAccounts::takeEntry(const QJsonObject& entry) {
    ports_.view.setPasswordText(store::revealPw(store::text(entry, store::kPw)));
    parts_.link.ResolutionRatio = store::text(entry, store::kDip);
    parts_.link.gSrvid = store::text(entry, store::kGSrvid);
    parts_.link.comBoxInfo = json::integer(entry, store::kComBoxId);
    parts_.link.SrvCoCosPc = json::integer(entry, store::kPcSign);
}

void RememberedAccounts::LoadRememberedAccounts(const IniFile& file) {
    if (!file.sectionExists(profile::kStoreSection))
        return;
    // When the section exists but the key does not, "1" is read and goes through decoding like any
    // other value.
    const QString pams = file.readString(profile::kStoreSection, profile::kStoreKey, "1");
    const Result<QString> text = store::decodeText(pams, parts_.storeKey);
    if (!text) {
        qCWarning(lcSettings).noquote() << "the remembered accounts are not read:" << text.error();
        return;
    }
    Result<QJsonObject> store = store::parse(*text);
    // The file is const, so the repaired store is written through a freshly opened copy. The file
    // is then opened a third time and read back, so what is shown is what the file now holds. Any
    // failure on that path returns without touching the view.
    if (!store) {
        // Cut short (a crash of an earlier launcher, a copy): keep the complete entries.
        qCWarning(lcSettings).noquote() << "the remembered accounts are repaired:" << store.error();
        const Result<QJsonObject> repaired = store::parse(store::repairText(*text));
        Result<IniFile> fresh = IniFile::open(file.fileName());
        if (!repaired || !fresh || !writeStore(*fresh, *repaired))
            return;
        const Result<IniFile> again = IniFile::open(file.fileName());
        if (!again)
            return;
        const std::optional<QJsonObject> reread = readStore(*again);
        if (!reread)
            return;
        store = *reread;
    }

    const QJsonArray entries = entriesOf(*store);
    if (entries.isEmpty())
        return;
    // An empty default account is shown in the hint look rather than as typed text.
    const QString& account = parts_.settings.currentAccount;
    IAccountView& view = ports_.view;
    view.setAccountComboboxText(account, account.isEmpty() ? IAccountView::TextLook::Hint
                                                           : IAccountView::TextLook::Typed);
    // For each matching entry, the remember box ends up checked only when the revealed password is
    // non-empty.
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (store::text(entry, store::kAcount) != account)
            continue;
        takeEntry(entry);
        bool whole = false;
        // Parsed in base 10; a failure returns before setAccountItems, so the drop-down items stay
        // unset.
        const qint32 serverId = parts_.link.gSrvid.toInt(&whole, 10);
        if (!whole) {
            qCInfo(lcSettings).noquote()
                << "the remembered server id" << parts_.link.gSrvid << "is no number";
            return; // the rest of the loading is abandoned
        }
        parts_.selectedServerId = serverId;
        view.setRememberBoxChecked(true);
        if (view.passwordText().isEmpty())
            view.setRememberBoxChecked(false);
    }
    view.setAccountItems(accountsOf(entries));
    qCInfo(lcSettings) << entries.size() << "remembered accounts";
}

// An empty text clears the password and still goes on to look for an entry whose account text is
// empty.
void RememberedAccounts::CombboxChange() {
    IAccountView& view = ports_.view;
    const QString account = view.accountComboboxText();
    if (account.isEmpty())
        view.setPasswordText(QString());
    if (parts_.settings.fileName.isEmpty())
        return;
    const Result<IniFile> file = IniFile::open(parts_.settings.fileName);
    if (!file)
        return;
    const std::optional<QJsonObject> store = readStore(*file);
    if (!store)
        return;
    for (const QJsonValue& value : entriesOf(*store)) {
        const QJsonObject entry = value.toObject();
        if (store::text(entry, store::kAcount) != account)
            continue;
        takeEntry(entry);
        view.setRememberBoxChecked(true);
        // The server list is rebuilt only for a non-empty account, while the connect-node timer
        // starts for every matching entry.
        if (!account.isEmpty() && ports_.ShowServerList)
            ports_.ShowServerList();
        if (view.passwordText().isEmpty())
            view.setRememberBoxChecked(false);
        if (ports_.startConnectNodeTimer)
            ports_.startConnectNodeTimer();
    }
}

void RememberedAccounts::CombboxOnEnter() {
    ports_.view.setAccountComboboxLook(IAccountView::TextLook::Typed);
}

void RememberedAccounts::CombboxOnExit() {
    if (ports_.view.accountComboboxText().isEmpty())
        ports_.view.setAccountComboboxText(texts::kAccountHint.toString(),
                                           IAccountView::TextLook::Hint);
}

// The items are cleared before the file is checked, so after a Yes the drop-down is left empty
// even when nothing is deleted. Only the first matching entry is removed, and the method returns
// at once.
void RememberedAccounts::imageOnclink() {
    const IDialogs::Answer answer = ports_.dialogs.messageBox(
        texts::kDeleteAccountQuestion.toString(), texts::kDeleteAccountCaption.toString(),
        IDialogs::Icon::Warning, IDialogs::Buttons::YesNo);
    if (answer != IDialogs::Answer::Yes)
        return;
    IAccountView& view = ports_.view;
    // The text of the last box decides (the window has one).
    const QStringList boxTexts = view.accountComboboxTexts();
    const QString account = boxTexts.isEmpty() ? QString() : boxTexts.last();
    view.setAccountItems({});
    if (parts_.settings.fileName.isEmpty())
        return;
    Result<IniFile> file = IniFile::open(parts_.settings.fileName);
    // A missing or empty store key leaves nothing to delete, so no error box is shown for it.
    if (!file || file->readString(profile::kStoreSection, profile::kStoreKey, {}).isEmpty())
        return;

    std::optional<QJsonObject> store = readStore(*file);
    // Unlike the missing-key case, a store that exists but cannot be read is reported to the
    // player.
    if (!store) {
        ports_.dialogs.messageBox(texts::kAccountStoreDamaged.toString(), ports_.errorCaption,
                                  IDialogs::Icon::Error, IDialogs::Buttons::Ok);
        return;
    }
    QJsonArray entries = entriesOf(*store);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (store::text(entries[i].toObject(), store::kAcount) != account)
            continue;
        entries.removeAt(i);
        store->insert(store::kUsername, entries);
        writeStore(*file, *store);
        view.setPasswordText(QString());
        view.setRememberBoxChecked(false);
        view.setAccountComboboxText(texts::kAccountHint.toString(), IAccountView::TextLook::Hint);
        view.setAccountItems(accountsOf(entries));
        qCInfo(lcSettings) << "a remembered account was deleted";
        return;
    }
}

} // namespace qor
