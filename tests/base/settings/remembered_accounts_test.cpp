// The remembered accounts: the store in the settings file, the account drop-down and the
// delete button, and the protection of the remembered passwords.
#include "settings/remembered_accounts.h"

#include "codec/ansi_text.h"
#include "common/texts.h"
#include "qstring_printer.h"
#include "settings_fixture.h"

using namespace qor;
using namespace qor::test;

namespace {

// Collects the "acount" field, spelled as the store spells it, of each entry in order.
QStringList accountsIn(const QJsonArray& entries) {
    QStringList accounts;
    for (const QJsonValue& entry : entries)
        accounts.append(entry[QStringLiteral("acount")].toString());
    return accounts;
}

} // namespace

// Six sign-ins keep only the last five: player1 drops out, and player2..player6 remain in sign-in
// order.
TEST(RememberedAccounts, SixSignInsKeepTheLastFiveAndASecondSignInUpdatesInPlace) {
    SettingsRig rig;
    for (int i = 1; i <= 6; ++i) {
        rig.chooseServer(QString::number(100 + i), QStringLiteral("1024*768"), i, 3);
        rig.signIn(QStringLiteral("player%1").arg(i), QStringLiteral("pw%1").arg(i));
    }
    EXPECT_EQ(rig.storedAccounts(),
              QStringList({"player2", "player3", "player4", "player5", "player6"}));

    rig.chooseServer(QStringLiteral("999"), QStringLiteral("800*600"), 7, 4);
    // Signing in again as player4 keeps its place and replaces its fields with the newly chosen
    // server values and password.
    rig.signIn(QStringLiteral("player4"), QStringLiteral("new"));
    const QJsonArray entries = rig.entries();
    EXPECT_EQ(accountsIn(entries),
              QStringList({"player2", "player3", "player4", "player5", "player6"}));
    // player4 is the third entry, so index 2.
    const QJsonObject updated = entries[2].toObject();
    EXPECT_EQ(updated["gSrvid"], "999");
    EXPECT_EQ(updated["dip"], "800*600");
    EXPECT_EQ(updated["comBoxId"], 7);
    EXPECT_EQ(updated["PcSign"], 4);
    // The stored Pw is protected, and revealPw gives back the plain text.
    EXPECT_EQ(store::revealPw(updated["Pw"].toString()), "new");
    // Index 3 is player5, which still holds server "105" from i = 5.
    EXPECT_EQ(entries[3].toObject()["gSrvid"], "105"); // the others keep theirs
}

// "Player" and "player" become two entries. The unticked sign-in stores an empty Pw.
TEST(RememberedAccounts, AnUntickedBoxKeepsNoPasswordAndLettersCaseMatters) {
    SettingsRig rig;
    rig.chooseServer(QStringLiteral("101"));
    rig.signIn(QStringLiteral("Player"), QStringLiteral("secret"), true);
    rig.signIn(QStringLiteral("player"), QStringLiteral("other"), false);
    EXPECT_EQ(rig.storedAccounts(), QStringList({"Player", "player"}));
    EXPECT_EQ(rig.entries()[1].toObject()["Pw"], "");

    // Choosing the account without a password empties the box and unticks check1.
    rig.view.password = QStringLiteral("typed");
    rig.view.remembered = true;
    rig.view.comboText = QStringLiteral("player");
    // Choosing an entry with an empty Pw clears the typed password and unticks the box.
    rig.accounts().CombboxChange();
    EXPECT_EQ(rig.view.password, "");
    EXPECT_FALSE(rig.view.remembered);

    // SavLoginInfm writes nothing for another check value; SavePW nothing without a box.
    const QByteArray before = rig.bytes();
    // Check value 3 makes SavLoginInfm write nothing, and the empty rememberStates makes SavePW
    // write nothing. Only the signIn of "third" changes the file.
    rig.accounts().SavLoginInfm(QStringLiteral("third"), QStringLiteral("pw"), 3);
    rig.signIn(QStringLiteral("third"), QStringLiteral("pw"));
    rig.view.rememberStates = {};
    rig.accounts().SavePW(QStringLiteral("fourth"), QStringLiteral("pw"));
    EXPECT_EQ(rig.storedAccounts(), QStringList({"Player", "player", "third"}));
    EXPECT_NE(rig.bytes(), before);
}

// Names with characters outside the ANSI code page (an emoji, Hangul) are never stored, because
// the conversion would turn them into '?'.
TEST(RememberedAccounts, ANameTheCodePageCannotHoldIsNotRemembered) {
    SettingsRig rig;
    rig.signIn(QStringLiteral("玩家"), QStringLiteral("pw"));
    for (const QString& name : {QStringLiteral("player😀"), QStringLiteral("플레이어")}) {
        SCOPED_TRACE(name.toStdString());
        rig.signIn(name, QStringLiteral("pw"));
        EXPECT_EQ(rig.storedAccounts(), QStringList({"玩家"})); // never as "player??"

        rig.settings.currentAccount = name;
        // SaveSettings still succeeds with such a current account, but it writes no substituted
        // '?' into the file.
        ASSERT_TRUE(rig.flow().SaveSettings());
        EXPECT_FALSE(fromAnsi(rig.bytes()).contains(u'?'));
    }
}

// Choosing a remembered account restores its password and tick, plus the server id, resolution,
// combo index and client kind it was saved with. It also fills the browser and starts the timer
// once.
TEST(RememberedAccounts, ChoosingAnAccountFillsThePasswordAndSelectsItsServer) {
    SettingsRig rig;
    rig.chooseServer(QStringLiteral("205"), QStringLiteral("1920*1080"), 3, 3);
    rig.signIn(QStringLiteral("玩家一"), QStringLiteral("密码 123"));
    // The second sign-in switches every server value, so the values checked below can only come
    // from 玩家一's entry.
    rig.chooseServer(QStringLiteral("301"), QStringLiteral("800*600"), -1, 4);
    rig.signIn(QStringLiteral("other"), QStringLiteral("x"));

    rig.view.comboText = QStringLiteral("玩家一");
    rig.accounts().CombboxChange();
    EXPECT_EQ(rig.view.password, "密码 123");
    EXPECT_TRUE(rig.view.remembered);
    EXPECT_EQ(rig.gSrvid, "205");
    EXPECT_EQ(rig.ResolutionRatio, "1920*1080");
    EXPECT_EQ(rig.comBoxInfo, 3);
    EXPECT_EQ(rig.SrvCoCosPc, 3); // the client switch goes back to the remembered kind
    EXPECT_EQ(rig.browserFills, 1);
    EXPECT_EQ(rig.timerStarts, 1);

    // An account that is not remembered: nothing but an empty text's password changes.
    rig.view.comboText = QStringLiteral("nobody");
    rig.accounts().CombboxChange();
    EXPECT_EQ(rig.view.password, "密码 123");
    rig.view.comboText.clear();
    rig.accounts().CombboxChange();
    EXPECT_EQ(rig.view.password, "");
    EXPECT_EQ(rig.browserFills, 1);
}

// The store holds three entries, and the INI names c as the default account. Loading fills the
// drop-down and c's password, tick and server.
TEST(RememberedAccounts, StartUpFillsTheDropDownsAndTheDefaultAccount) {
    SettingsRig rig;
    rig.writeStore(QJsonObject{{"Username", QJsonArray{entry("a", "pa", "11"), entry("b", "", "22"),
                                                       entry("c", "pc", "33", 3)}}},
                   QStringLiteral("[客户端]\r\n默认账号=c\r\n"));
    rig.loadWithAccounts();
    EXPECT_EQ(rig.view.comboText, "c");
    EXPECT_EQ(rig.view.comboLook, IAccountView::TextLook::Typed);
    EXPECT_EQ(rig.view.password, "pc"); // a plain password of an earlier launcher
    EXPECT_TRUE(rig.view.remembered);
    // The server id "33" is parsed to the number 33 as well as kept as text in gSrvid.
    EXPECT_EQ(rig.serverId, 33);
    EXPECT_EQ(rig.gSrvid, "33");
    EXPECT_EQ(rig.ResolutionRatio, "1920*1080");
    EXPECT_EQ(rig.comBoxInfo, 2);
    EXPECT_EQ(rig.SrvCoCosPc, 3);
    EXPECT_EQ(rig.view.accountItems, QStringList({"a", "b", "c"}));

    // The default account without a password leaves the box unticked.
    SettingsRig b;
    b.writeStore(QJsonObject{{"Username", QJsonArray{entry("a", "pa"), entry("b", "")}}},
                 QStringLiteral("[客户端]\r\n默认账号=b\r\n"));
    b.view.remembered = true;
    b.loadWithAccounts();
    EXPECT_FALSE(b.view.remembered);
    EXPECT_EQ(b.view.accountItems, QStringList({"a", "b"}));

    // A remembered server id that is no number ends the loading there.
    SettingsRig bad;
    bad.writeStore(QJsonObject{{"Username", QJsonArray{entry("a", "pa", "")}}},
                   QStringLiteral("[客户端]\r\n默认账号=a\r\n"));
    bad.loadWithAccounts();
    EXPECT_EQ(bad.view.password, "pa");
    EXPECT_FALSE(bad.view.remembered);
    EXPECT_TRUE(bad.view.accountItems.isEmpty());
}

// The entry "b}" puts braces inside strings, so the repair must not treat a '}' in a name or
// password as the end of an entry.
TEST(RememberedAccounts, AStoreCutShortIsRepairedToItsCompleteEntries) {
    const QJsonArray six{entry("a", "1"), entry("b}", "2}"), entry("c", "3"),
                         entry("d", "4"), entry("e", "5"),   entry("f", "6")};
    const QString whole = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"Username", six}}).toJson(QJsonDocument::Compact));
    const struct {
        const char* name;
        QString text;
        QStringList kept;
    } cases[] = {
        {"cut inside the third entry", whole.first(whole.indexOf(u"\"c\"") + 2), {"a", "b}"}},
        {"cut right after an entry",
         whole.first(whole.lastIndexOf(u'{', whole.indexOf(u"\"acount\":\"c\"")) - 1),
         {"a", "b}"}},
        {"six entries, the list not closed",
         whole.first(whole.size() - 2),
         {"a", "b}", "c", "d", "e"}},
        {"no entry complete", whole.first(12), {}},
    };
    for (const auto& c : cases) {
        SettingsRig rig;
        // The truncated JSON is enciphered with the rig's key and stored as the pams value, as a
        // real store would be.
        const Result<QString> pams = store::encodeText(c.text, SettingsRig::key());
        ASSERT_TRUE(pams);
        rig.writeText(QStringLiteral("[客户端]\r\n默认账号=a\r\n[UerID]\r\npams=") + *pams);
        rig.loadWithAccounts();
        EXPECT_EQ(rig.storedAccounts(), c.kept) << c.name;
        EXPECT_EQ(rig.view.accountItems, c.kept) << c.name;
        // Saving works again, and the repaired entries' passwords are protected now.
        rig.signIn(QStringLiteral("z"), QStringLiteral("pw"));
        const QStringList after = c.kept + QStringList{"z"};
        // Worked case: {a, b}} plus z keeps all three, while five kept entries plus z make six and
        // mid(1) drops the oldest.
        EXPECT_EQ(rig.storedAccounts(), after.mid(std::max<qsizetype>(0, after.size() - 5)))
            << c.name;
        // The save rewrites each entry, so the repaired entries' plain passwords are protected as
        // well.
        for (const QJsonValue& e : rig.entries())
            EXPECT_TRUE(store::isProtectedPw(e[QStringLiteral("Pw")].toString())) << c.name;
    }

    // A store that cannot be read is not overwritten by a sign-in.
    SettingsRig damaged;
    // pams is not hex, so the store cannot be read, and the sign-in leaves the damaged value
    // untouched.
    damaged.writeText(QStringLiteral("[UerID]\r\npams=not hex\r\n"));
    damaged.signIn(QStringLiteral("z"), QStringLiteral("pw"));
    EXPECT_EQ(damaged.pams(), "not hex");
}

// Answering No changes nothing. Answering Yes removes the account named in comboTexts from the
// store and the drop-down, clears the password and tick, and shows the hint.
TEST(RememberedAccounts, DeletingAsksAndRemovesOnlyTheDropDownsAccount) {
    SettingsRig rig;
    rig.chooseServer(QStringLiteral("1"));
    rig.signIn(QStringLiteral("a"), QStringLiteral("pa"));
    rig.signIn(QStringLiteral("b"), QStringLiteral("pb"));
    rig.view.comboTexts = {QStringLiteral("a")};
    rig.view.accountItems = {QStringLiteral("a"), QStringLiteral("b")};
    rig.view.password = QStringLiteral("pa");
    rig.view.remembered = true;

    rig.dialogs.answer = IDialogs::Answer::No;
    rig.accounts().imageOnclink();
    ASSERT_EQ(rig.dialogs.boxes.size(), 1);
    EXPECT_EQ(rig.dialogs.boxes[0].text, "是否删除当前的账号信息！");
    EXPECT_EQ(rig.dialogs.boxes[0].caption, "清除提示！");
    EXPECT_EQ(rig.dialogs.boxes[0].icon, IDialogs::Icon::Warning);
    EXPECT_EQ(rig.dialogs.boxes[0].buttons, IDialogs::Buttons::YesNo);
    EXPECT_EQ(rig.view.accountItems.size(), 2);

    rig.dialogs.answer = IDialogs::Answer::Yes;
    rig.accounts().imageOnclink();
    EXPECT_EQ(rig.storedAccounts(), QStringList{"b"});
    EXPECT_EQ(rig.view.accountItems, QStringList{"b"});
    EXPECT_EQ(rig.view.password, "");
    EXPECT_FALSE(rig.view.remembered);
    EXPECT_EQ(rig.view.comboText, texts::kAccountHint.toString());
    EXPECT_EQ(rig.view.comboLook, IAccountView::TextLook::Hint);

    // An account that is not remembered: the drop-downs stay empty, the store as it was.
    rig.view.comboTexts = {QStringLiteral("nobody")};
    rig.view.accountItems = {QStringLiteral("b")};
    const QByteArray before = rig.bytes();
    rig.accounts().imageOnclink();
    EXPECT_TRUE(rig.view.accountItems.isEmpty());
    EXPECT_EQ(rig.bytes(), before);

    // A damaged store is reported to the player.
    rig.writeText(QStringLiteral("[UerID]\r\npams=zz\r\n"));
    rig.accounts().imageOnclink();
    // The four clicks each ask once (boxes 0 to 3), and the damaged store adds the report as box
    // 4.
    ASSERT_EQ(rig.dialogs.boxes.size(), 5); // the question, then the report
    EXPECT_EQ(rig.dialogs.boxes[4].text, texts::kAccountStoreDamaged.toString());
    EXPECT_EQ(rig.dialogs.boxes[4].caption, "青云志");
    EXPECT_EQ(rig.dialogs.boxes[4].icon, IDialogs::Icon::Error);
}

// Entering the field switches the hint's look to Typed. Leaving it with text keeps the text, and
// leaving it empty puts back the hint text with its leading space.
TEST(RememberedAccounts, TheHintShowsInAnEmptyDropDown) {
    SettingsRig rig;
    rig.view.comboText = QStringLiteral("player");
    rig.view.comboLook = IAccountView::TextLook::Hint;
    rig.accounts().CombboxOnEnter();
    EXPECT_EQ(rig.view.comboLook, IAccountView::TextLook::Typed);
    rig.accounts().CombboxOnExit();
    EXPECT_EQ(rig.view.comboText, "player");
    rig.view.comboText.clear();
    rig.accounts().CombboxOnExit();
    EXPECT_EQ(rig.view.comboText, " 用户名/邮箱/手机号");
    EXPECT_EQ(rig.view.comboLook, IAccountView::TextLook::Hint);
    rig.accounts().CombboxOnEnter(); // the hint stays, in black
    EXPECT_EQ(rig.view.comboText, " 用户名/邮箱/手机号");
    EXPECT_EQ(rig.view.comboLook, IAccountView::TextLook::Typed);
}

// The password must not appear in the file in UTF-8, ANSI or Latin-1 form, nor in the decoded JSON
// of the store.
TEST(RememberedAccounts, NoPasswordInTheClearAndNoneForAnotherUser) {
    const QString password = QStringLiteral("S3cret-密码");
    SettingsRig rig;
    rig.chooseServer(QStringLiteral("1"));
    rig.signIn(QStringLiteral("player"), password);
    const QByteArray file = rig.bytes();
    for (const QByteArray& form : {password.toUtf8(), toAnsi(password), password.toLatin1()})
        EXPECT_FALSE(file.contains(form));
    const QString stored = rig.entries()[0].toObject()["Pw"].toString();
    EXPECT_TRUE(store::isProtectedPw(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(password));
    EXPECT_FALSE(QJsonDocument(rig.storedJson()).toJson().contains(password.toUtf8()));

#ifdef Q_OS_WIN
    GTEST_SKIP() << "the system ties the protection to the Windows account; a second account "
                    "cannot be made here";
#endif
    // The file copied into another user's folder: the account is there, the password is not.
    SettingsRig other;
    // The rig now reads as a second user named "another", whose protection cannot reveal the first
    // user's password.
    other.user.emplace(other.dir, QStringLiteral("another"));
    writeFile(other.settings.fileName,
              file + toAnsi(u"[客户端]\r\n默认账号=player\r\n默认服务器=1\r\n"));
    other.view.remembered = true;
    // The account still lists, but its password cannot be revealed, so the field stays empty and
    // the box is unticked.
    other.loadWithAccounts();
    EXPECT_EQ(other.view.accountItems, QStringList{"player"});
    EXPECT_EQ(other.view.password, "");
    EXPECT_FALSE(other.view.remembered);

    // 16 bytes of store text encipher to a whole block of padding more: 48 digits.
    EXPECT_EQ(store::encodeText(QStringLiteral("0123456789abcdef"), SettingsRig::key())->size(),
              48);
}

// A plain Pw left by an earlier launcher is still shown. The next save protects it, and revealPw
// and CombboxChange still give "plain-pw".
TEST(RememberedAccounts, AnEarlierLaunchersPlainPasswordsAreProtectedAtTheNextSave) {
    SettingsRig rig;
    rig.writeStore(QJsonObject{{"Username", QJsonArray{entry("old", "plain-pw")}}});
    rig.view.comboText = QStringLiteral("old");
    rig.accounts().CombboxChange();
    EXPECT_EQ(rig.view.password, "plain-pw");

    rig.chooseServer(QStringLiteral("2"));
    rig.signIn(QStringLiteral("new"), QStringLiteral("new-pw"));
    EXPECT_FALSE(rig.bytes().contains("plain-pw"));
    const QJsonArray entries = rig.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(store::isProtectedPw(entries[0].toObject()["Pw"].toString()));
    EXPECT_EQ(store::revealPw(entries[0].toObject()["Pw"].toString()), "plain-pw");
    rig.accounts().CombboxChange();
    EXPECT_EQ(rig.view.password, "plain-pw");
}
