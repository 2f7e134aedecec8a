// What the settings tests share: a settings file and a user of their own in a temporary folder,
// the flows built over fakes of the window, and the file's content.
#pragma once

#include "codec/ansi_text.h"
#include "common/dialogs.h"
#include "settings/account_store.h"
#include "settings/game_settings.h"
#include "settings/game_settings_flow.h"
#include "settings/ini_file.h"
#include "settings/remembered_accounts.h"

#include "fake_window.h"
#include "test_helpers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qor::test {

// The user whose key protects remembered passwords: a data folder of the test's own.
class TestUser {
public:
    TestUser(const QTemporaryDir& dir, const QString& name)
        : data_("XDG_DATA_HOME", dir.filePath(QStringLiteral("users/") + name).toUtf8()) {}

private:
    ScopedVariable data_;
};

// A settings file and the values, link and window fakes a flow needs.
struct SettingsRig {
    QTemporaryDir dir;
    std::optional<TestUser> user{std::in_place, dir, QStringLiteral("player")};
    GameSettings settings;
    qint32 serverId = 0;
    QString ResolutionRatio;
    QString gSrvid;
    qint32 comBoxInfo = -1;
    qint32 SrvCoCosPc = 0;
    FakeLauncherView view;
    FakeDialogs dialogs;
    int browserFills = 0;
    int timerStarts = 0;

    SettingsRig() {
        settings.fileName = dir.filePath(QStringLiteral("青云志.ini"));
        view.rememberStates = {true};
    }

    static QByteArray key() { return store::keyBytes(QStringLiteral("qtvaBomdHk")); }

    GameSettingsFlow flow() { return GameSettingsFlow(settings, serverId); }
    RememberedAccounts accounts() {
        return RememberedAccounts(
            {settings, {ResolutionRatio, gSrvid, comBoxInfo, SrvCoCosPc}, serverId, key()},
            {view, dialogs, QStringLiteral("青云志"), [this] { ++browserFills; },
             [this] { ++timerStarts; }});
    }
    // LoadSettings as the launcher runs it when the window has a remember box.
    void loadWithAccounts() {
        RememberedAccounts remembered = accounts();
        flow().LoadSettings(&remembered);
    }

    // The server link as the browser leaves it after a probe.
    void chooseServer(const QString& id, const QString& ratio = QStringLiteral("1280*800"),
                      qint32 combo = -1, qint32 pc = 0) {
        gSrvid = id;
        ResolutionRatio = ratio;
        comBoxInfo = combo;
        SrvCoCosPc = pc;
    }
    // A sign-in that the flow accepted, with the remember box as given.
    void signIn(const QString& account, const QString& password, bool remember = true) {
        view.rememberStates = {remember};
        accounts().SavePW(account, password);
    }

    QByteArray bytes() const { return readFile(settings.fileName); }
    void writeText(const QString& text) const { writeFile(settings.fileName, toAnsi(text)); }
    IniFile ini() const { return IniFile::open(settings.fileName).valueOr(IniFile(QString())); }
    QString pams() const { return ini().readString(u"UerID", u"pams", QString()); }
    // The store's JSON as the file holds it (no password unprotected).
    QJsonObject storedJson() const {
        const Result<QString> text = store::decodeText(pams(), key());
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }
    QJsonArray entries() const { return storedJson().value(QStringLiteral("Username")).toArray(); }
    QStringList storedAccounts() const {
        QStringList accounts;
        for (const QJsonValue& entry : entries())
            accounts.append(entry[QStringLiteral("acount")].toString());
        return accounts;
    }
    // A store written as given (plain passwords stay plain, as an earlier launcher wrote them).
    void writeStore(const QJsonObject& object, const QString& before = QString()) const {
        const Result<QString> pams = store::encodeText(
            QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)), key());
        ASSERT_TRUE(pams);
        writeText(before + QStringLiteral("[UerID]\r\npams=") + *pams + QStringLiteral("\r\n"));
    }
};

inline QJsonObject entry(const QString& account, const QString& password,
                         const QString& server = QStringLiteral("101"), int pcSign = 4) {
    return QJsonObject{{"acount", account},  {"Pw", password}, {"gSrvid", server},
                       {"dip", "1920*1080"}, {"comBoxId", 2},  {"PcSign", pcSign}};
}

} // namespace qor::test
