// The start's sign-in end to end against qordev: the application object with a fake window, fake
// account dialogs and a recorded browser, running the real start chain up to a recorded client
// start, so every box text and caption is compared as the player reads it.
#include "account/account_dialogs.h"
#include "account/identification.h"
#include "account/phone_reg_account.h"
#include "account/qor_game_sdk.h"
#include "account/small_account_picker.h"
#include "app/client_app.h"
#include "app/client_start.h"
#include "app/launcher_state.h"
#include "common/url_opener.h"
#include "datfile/extension_block.h"
#include "model/t_server_info.h"
#include "net/http_access.h"

#include "dat_fixture.h"
#include "fake_window.h"
#include "qordev_runner.h"
#include "qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Key, token, uid and username are what qordev is configured with, so the checks below compare the
// sign-in state against them.
const QString kKey = QStringLiteral("flow-key");
const QString kToken = QStringLiteral("token-4711");
const QString kUid = QStringLiteral("20002");
const QString kPhone = QStringLiteral("13800000000");
// Used as the mod info's verify address; the page addresses checked below are built by appending a
// query to it.
const QString kVerifyUrl = QStringLiteral("https://verify.example/realname");

using Box = FakeDialogs::Box;
using Icon = IDialogs::Icon;

// scenario is qordev's default reply, perCall overrides it by call name ("login", "sendsms",
// "phonereg", "identification"); sub_accounts is written only when given, so Undefined leaves it
// out while Null or an empty array is sent.
QJsonObject devConfig(const QString& scenario, const QJsonObject& perCall = {},
                      const QJsonValue& subAccounts = QJsonValue::Undefined) {
    QJsonObject account{{"scenario", scenario},
                        {"scenarios", perCall},
                        {"uid", kUid},
                        {"token", kToken},
                        {"username", "玩家甲"}};
    if (!subAccounts.isUndefined())
        account.insert("sub_accounts", subAccounts);
    return {{"app_key", kKey}, {"appid", 345}, {"game_id", 12}, {"account", account}};
}

// Records each address instead of opening a browser.
struct RecordedUrls final : IUrlOpener {
    QStringList urls;
    void openUrl(const QString& url) override { urls.append(url); }
};

// The client starts the launch phase reached, with the sign-in it handed over.
struct RecordedLaunch {
    int launches = 0;
    QString uid, token, subAccount;
    SignInStage stage = SignInStage::NotSignedIn;
};

// The account dialogs as the player would answer them: the picker is confirmed with its button
// or closed, the real-name dialog is recorded.
struct ScriptedDialogs final : IAccountDialogs {
    bool confirmPicker = true;
    QStringList pickerLines;
    // -2 means the picker was never shown; a shown picker overwrites it with its selected row.
    int pickerSelected = -2;
    // The state's chosen sub-account when the picker opens, before any confirm, which shows what
    // the picker preselects.
    QString chosenBeforeConfirm;
    int identificationShown = 0;
    int phoneRegisterShown = 0;
    // Must point at the launcher's sign-in state before a picker is shown; Flow sets it in its
    // constructor.
    SignInState* state = nullptr;

    // Records the nicknames in the picker's item order and confirms with Button1Click; when
    // confirmPicker is false it returns without confirming, which the tests treat as closing the
    // picker.
    void showSubAccountPicker(SmallAccountPicker& picker) override {
        for (const SubAccount& s : picker.items())
            pickerLines.append(s.nickname);
        pickerSelected = picker.selectedRow();
        chosenBeforeConfirm = state->chosenSubAccountId;
        if (confirmPicker)
            picker.Button1Click();
    }
    void showIdentification() override { ++identificationShown; }
    void showPhoneRegister() override { ++phoneRegisterShown; }
};

// The real-name dialog's view: the typed name and number, the OK button's state and how often the
// dialog closed.
struct IdentificationBoxes final : IIdentificationView {
    QString name, number;
    bool okEnabled = true;
    int closed = 0;
    QString edNameText() const override { return name; }
    QString edPIDText() const override { return number; }
    // Both boxes are emptied, as the FormClose checks require.
    void clearBoxes() override { name.clear(), number.clear(); }
    void focusBox(Box) override {}
    void setOkEnabled(bool enabled) override { okEnabled = enabled; }
    void closeDialog() override { ++closed; }
};

// The caption starts as "发送", the text the registration count-down is expected to restore.
struct PhoneRegBoxes final : IPhoneRegAccountView {
    QString phone, code, caption = QStringLiteral("发送");
    bool sendEnabled = true;
    int closed = 0;
    // Each focus request is kept in order, so a test can check that exactly one box got focus.
    QList<Box> focused;
    QString edIDText() const override { return phone; }
    QString edPwdText() const override { return code; }
    void focusBox(Box box) override { focused.append(box); }
    void setSendCaption(const QString& text) override { caption = text; }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    void closeDialog() override { ++closed; }
};

// A launcher signed in against its own qordev, with a server selected and a Velto client in its
// game directory; the start's steps that reach other services or the desktop are left out.
struct Flow {
    // Declared first so it is started before the constructor body reads dev.url(); app is declared
    // last and so is destroyed before the state, dialogs and fakes it was given.
    QordevRunner dev;
    QTemporaryDir gameDir;
    HttpAccess http;
    LauncherState state;
    FakeDialogs dialogs;
    FakeLauncherView view;
    RecordedUrls urls;
    RecordedLaunch launch;
    ScriptedDialogs accountDialogs;
    // The tick value in milliseconds handed out by the tick source; tests move it forward
    // themselves.
    quint32 now = 1000;
    std::unique_ptr<TuClientApp> app;

    explicit Flow(const QJsonObject& config, const QString& verifyUrl = QString()) : dev(config) {
        // The record's game id 12 and appid 345 match devConfig, and they reappear in the page
        // addresses checked below.
        state.config.record = recordWith(
            {{ExeField::Title, QStringLiteral("青云")}, {ExeField::GameId, QStringLiteral("12")}},
            {{ExeField::appid, 345}});
        state.windowTitle = QStringLiteral("青云");
        LauncherExtension extension = LauncherExtension::defaults();
        extension.accountBase = dev.url();
        state.config.extension = extension;
        // Same appid, key and game id as devConfig and promote 0, so qordev accepts the client's
        // signatures.
        state.accountClient = std::make_unique<TQorGameSdk>(http, 345, kKey, 12, 0, extension);
        state.directory.selected.title = QStringLiteral("青云一区");
        state.directory.selected.address = QStringLiteral("127.0.0.1");
        state.uHomePath = gameDir.path() + u'/';
        state.exePath = state.uHomePath + "qorlauncher"; // launcher.ini is looked for beside it
        // An ini folder and a GameClient.exe starting with "MZ" give the start a client to find in
        // the game directory; the check requires both the open and a write of exactly 2 bytes.
        QDir().mkpath(state.uHomePath + "QorVelto/ini");
        QFile client(state.uHomePath + "QorVelto/GameClient.exe");
        EXPECT_TRUE(client.open(QIODevice::WriteOnly) && client.write("MZ") == 2);
        app = std::make_unique<TuClientApp>(state, dialogs);
        // Empty by default, which the tests use to reach the identification dialog and the pages
        // that are not open.
        app->serverInfo().Modinfo().ModeItemAray.verifyURL = verifyUrl;
        app->setMainForm(&view);
        app->setUrlOpener(&urls);
        // Count-downs read f.now instead of the wall clock, so a test can step through 60 seconds
        // at once.
        app->setTickSource([this] { return now; });
        GameStartSeams& seams = app->start().seams();
        // Set to nullptr, these steps are left out of the start chain, as the comment above the
        // struct says.
        seams.readUpdateListUrl = nullptr;
        seams.DoUpdate = nullptr;
        seams.ClinetVersionMd5 = nullptr;
        seams.DoHttp = nullptr;
        seams.UpdateDatFile = nullptr;
        seams.UpdateMySelf = nullptr;
        seams.ReleaseRequiredFiles = nullptr;
        seams.CreateShortCut = nullptr;
        seams.UpdateSysFiles = nullptr;
        seams.UpdateBgFiles = nullptr;
        // The hand-off file's values are read before the launch clears the user id.
        seams.clientEnvInputs = [this, inputs = seams.clientEnvInputs] {
            launch.uid = state.signIn.userId;
            launch.token = state.signIn.token;
            launch.subAccount = state.signIn.chosenSubAccountId;
            launch.stage = signInStage(state.signIn);
            return inputs();
        };
        // Counts the launch and returns a default result without starting any process.
        seams.startProcess = [this](const platform::ProcessStart&) {
            ++launch.launches;
            return platform::ProcessStartResult();
        };
        accountDialogs.state = &state.signIn;
        app->setAccountDialogs(&accountDialogs);
        // "player1" and "secret" are the typed sign-in; the phone hint is the caption the SMS
        // count-down is expected to restore.
        view.accountText = QStringLiteral("player1");
        view.password = QStringLiteral("secret");
        view.phoneHint = QStringLiteral("获取验证码");
    }

    // The code qordev "sent" to the number last.
    QString smsCode(const QString& phone) {
        HttpRequest request;
        // The phone number is appended to the query unencoded.
        request.url = QUrl(dev.url("/dev/sms?phone=" + phone));
        const Result<HttpResponse> reply = http.send(request);
        EXPECT_TRUE(reply.ok());
        const QJsonObject object =
            QJsonDocument::fromJson(reply.ok() ? reply.value().body : QByteArray()).object();
        // A failed request or a reply without code gives an empty object, so the code is read as 0
        // and returned as "0".
        return QString::number(object.value(u"code").toInteger());
    }
};

// The number of boxes must match exactly, every box must offer only OK, and one icon is expected
// for all of them.
void expectBoxes(const FakeDialogs& dialogs, const QList<std::pair<QString, QString>>& expected,
                 Icon icon = Icon::Error) {
    ASSERT_EQ(dialogs.boxes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogs.boxes[i].text, expected[i].first);
        EXPECT_EQ(dialogs.boxes[i].caption, expected[i].second);
        EXPECT_EQ(dialogs.boxes[i].icon, icon) << expected[i].first.toStdString();
        EXPECT_EQ(dialogs.boxes[i].buttons, IDialogs::Buttons::Ok);
    }
}

} // namespace

TEST(SignInFlow, APasswordSignInReachesTheLaunchWithTheUserIdAndToken) {
    Flow f(devConfig("adult"));
    f.app->StartGame();
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
    EXPECT_EQ(f.launch.launches, 1);
    EXPECT_EQ(f.launch.uid, kUid);
    EXPECT_EQ(f.launch.token, kToken);
    EXPECT_EQ(f.state.settings.currentAccount, "player1");
    const QJsonObject body = f.dev.requests("/api/user/login").value(0)["body"].toObject();
    EXPECT_EQ(body["username"], "player1");
    EXPECT_EQ(f.launch.stage, SignInStage::SignedIn);
    // The launch cleared the user id: the next press signs in again before it launches.
    EXPECT_EQ(signInStage(f.state.signIn), SignInStage::NotSignedIn);
    // Because the id was cleared, this press posts a second login before the second launch.
    f.app->StartGame();
    EXPECT_EQ(f.launch.launches, 2);
    EXPECT_EQ(f.dev.requests("/api/user/login").size(), 2);
}

// With only the password empty the password message appears; with both empty only the account
// message does, so each press shows exactly one box and no login is sent.
TEST(SignInFlow, TheStartRefusesAnEmptyAccountOrPassword) {
    Flow f(devConfig("adult"));
    f.view.password.clear();
    f.app->StartGame();
    f.view.accountText.clear();
    f.app->StartGame();
    expectBoxes(f.dialogs, {{"密码不能为空！", "提示"}, {"用户名不能为空！", "提示"}});
    EXPECT_TRUE(f.dev.requests("/api/user/login").isEmpty());
}

TEST(SignInFlow, AnSmsSignInCountsDownAndSendsTheCodeAsThePassword) {
    Flow f(devConfig("adult"));
    f.view.accountText = kPhone;
    // Sending the code starts the count-down at "60", disables the label and starts the mini
    // timer.
    f.app->PhoneLbMouseDown();
    EXPECT_EQ(f.view.phoneCaption, "60");
    EXPECT_FALSE(f.view.phoneEnabled);
    EXPECT_TRUE(f.app->miniTimer()->isActive());
    QStringList captions;
    // 61 ticks of 1000 ms: at 1 s the caption reads "59秒后", at 59 s "1秒后", at 60 s "0秒后", and only
    // at 61 s is the hint back with the label enabled and the timer stopped.
    for (int second = 1; second <= 61; ++second) {
        f.now += 1000;
        f.app->PhoneCountdownTick();
        captions.append(f.view.phoneCaption);
    }
    EXPECT_EQ(captions.first(), "59秒后");
    EXPECT_EQ(captions[58], "1秒后");
    EXPECT_EQ(captions[59], "0秒后"); // the end reached, not passed
    EXPECT_EQ(captions.last(), "获取验证码");
    EXPECT_TRUE(f.view.phoneEnabled);
    EXPECT_FALSE(f.app->miniTimer()->isActive());

    // The code qordev issued is typed as the password, so this press signs in through phoneLogin
    // and not login, and afterwards FboPhoneLogin is back to false.
    f.view.password = f.smsCode(kPhone);
    f.app->StartGame();
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());
    EXPECT_EQ(f.launch.launches, 1);
    EXPECT_TRUE(f.dev.requests("/api/user/login").isEmpty());
    const QJsonObject body = f.dev.requests("/api/user/phoneLogin").value(0)["body"].toObject();
    EXPECT_EQ(body["phone"], kPhone);
    EXPECT_FALSE(f.state.signIn.FboPhoneLogin);
}

TEST(SignInFlow, APasswordTypedAfterAnSmsRequestIsSentAsCodeZero) {
    Flow f(devConfig("adult"));
    f.view.accountText = kPhone;
    f.app->PhoneLbMouseDown();
    f.app->StartGame(); // "secret" is no number
    // qordev refuses the phone sign-in, so one phoneLogin request goes out and nothing launches.
    expectBoxes(f.dialogs, {{"验证码错误", "提示"}});
    EXPECT_EQ(f.dev.requests("/api/user/phoneLogin").size(), 1);
    EXPECT_EQ(f.launch.launches, 0);
    // The mode is used once: the next press is a password sign-in.
    f.app->StartGame();
    EXPECT_EQ(f.dev.requests("/api/user/login").size(), 1);
    EXPECT_EQ(f.launch.launches, 1);
}

// Each failed send shows one box, the label is enabled again and SMS sign-in stays off; a refusal
// is captioned "提示1" while the others use "提示".
TEST(SignInFlow, EverySmsRequestFailureShowsItsMessage) {
    const struct {
        const char* scenario;
        QString text;
        QString caption;
    } cases[] = {
        {"exists", "获取短信失败，手机号不存在", "提示"},
        {"refused", "发送过于频繁，请稍后再试", "提示1"},
        {"not_json", "连接服务器失败.", "提示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        Flow f(devConfig("adult", {{"sendsms", c.scenario}}));
        f.view.accountText = kPhone;
        f.app->PhoneLbMouseDown();
        expectBoxes(f.dialogs, {{c.text, c.caption}});
        EXPECT_TRUE(f.view.phoneEnabled);
        EXPECT_FALSE(f.state.signIn.FboPhoneLogin);
    }
    // An empty reply makes SendPhoneCode return false without showing any box.
    Flow empty(devConfig("adult", {{"sendsms", "empty"}}));
    EXPECT_FALSE(empty.app->SendPhoneCode(5, kPhone));
    EXPECT_TRUE(empty.dialogs.boxes.isEmpty());
}

// Each scenario's login reply makes SendLogin return false with one box, leaving nothing launched
// and the state not signed in.
TEST(SignInFlow, RepliesThatStopTheStartShowTheirMessages) {
    const struct {
        const char* scenario;
        QString text; // empty: no box
        bool result;
    } cases[] = {
        {"exists", "登录失败，账号不存在", false}, {"refused", "密码错误", false},
        {"no_data", "获取令牌错误！", false},      {"not_json", "连接服务器失败.", false},
        {"empty", "连接服务器失败.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        Flow f(devConfig(c.scenario));
        EXPECT_EQ(f.app->SendLogin("player1", "secret"), c.result);
        if (c.text.isEmpty())
            EXPECT_TRUE(f.dialogs.boxes.isEmpty());
        else
            expectBoxes(f.dialogs, {{c.text, "提示"}});
        EXPECT_EQ(f.launch.launches, 0);
        EXPECT_EQ(signInStage(f.state.signIn), SignInStage::NotSignedIn);
    }
}

TEST(SignInFlow, WithoutTheAccountServiceTheErrorPatternIsShown) {
    Flow f(devConfig("adult"));
    // Removing the account client leaves both calls without a service; the two messages differ by
    // one character, so each is matched as shown.
    f.state.accountClient.reset();
    EXPECT_FALSE(f.app->SendLogin("player1", "secret"));
    EXPECT_FALSE(f.app->SendPhoneCode(5, kPhone));
    expectBoxes(f.dialogs, {{"登陆失败, 原因:尚未连接账号服务", "提示"},
                            {"登录失败, 原因:尚未连接账号服务", "提示"}});
}

TEST(SignInFlow, AnUnverifiedAccountOpensThePageOrTheDialogAndAnAdultVerificationLaunches) {
    // With a verify address the unverified account gets a box and the page opens with gameid and
    // appid appended, the identification dialog stays closed, and the stage becomes Held.
    Flow page(devConfig("unverified"), kVerifyUrl);
    page.app->StartGame();
    expectBoxes(page.dialogs,
                {{"实名认证，您的账号尚未实名认证,请点击确认后,进行实名认证", "实名认证"}});
    EXPECT_EQ(page.urls.urls, QStringList{kVerifyUrl + "?gameid=12&appid=345"});
    EXPECT_EQ(page.accountDialogs.identificationShown, 0);
    EXPECT_EQ(signInStage(page.state.signIn), SignInStage::Held);
    page.app->StartGame(); // held: nothing happens
    EXPECT_EQ(page.dev.requests("/api/user/login").size(), 1);

    // Without a verify address the identification dialog opens instead of a page; the
    // verified-adult scenario is the default for the identification call, since only login is
    // overridden.
    Flow f(devConfig("adult", {{"login", "unverified"}}));
    f.app->StartGame();
    EXPECT_TRUE(f.urls.urls.isEmpty());
    EXPECT_EQ(f.accountDialogs.identificationShown, 1);
    EXPECT_EQ(f.launch.launches, 0);
    IdentificationBoxes boxes;
    boxes.name = QStringLiteral(" 张三 ");
    boxes.number = QStringLiteral(" 11010519491231002X ");
    f.app->identification().setView(&boxes);
    // The name and number are sent trimmed; the adult result adds an information box after the
    // unverified one, closes the dialog and continues to the launch with the signed-in uid.
    f.app->identification().sbOKClick();
    EXPECT_EQ(f.dialogs.boxes.size(), 2);
    EXPECT_EQ(f.dialogs.boxes.last().text, "操作成功,当前实名认证为成年用户");
    EXPECT_EQ(f.dialogs.boxes.last().caption, "提示");
    EXPECT_EQ(f.dialogs.boxes.last().icon, Icon::Information);
    EXPECT_EQ(boxes.closed, 1);
    EXPECT_EQ(f.launch.launches, 1);
    EXPECT_EQ(f.launch.uid, kUid);
    const QJsonObject request = f.dev.requests("/api/user/identification").value(0);
    EXPECT_EQ(request["body"].toObject()["idcard"], "11010519491231002X");
    // qordev answers only the sign-in's token (the log hides it).
}

// A minor gets a box captioned "实名认证", another age gets none; either way SendLogin succeeds and
// keeps the user id, yet the next press neither launches nor logs in again.
TEST(SignInFlow, MinorsAndOtherAgesStayHeld) {
    const struct {
        const char* scenario;
        QString text;
    } cases[] = {{"minor", "您的账号为未成年人,不能登陆游戏"}, {"other_age", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        Flow f(devConfig(c.scenario));
        EXPECT_TRUE(f.app->SendLogin("player1", "secret"));
        if (c.text.isEmpty())
            EXPECT_TRUE(f.dialogs.boxes.isEmpty());
        else
            expectBoxes(f.dialogs, {{c.text, "实名认证"}});
        EXPECT_EQ(f.state.signIn.userId, kUid);
        f.app->StartGame();
        EXPECT_EQ(f.launch.launches, 0);
        EXPECT_EQ(f.dev.requests("/api/user/login").size(), 1);
    }
}

TEST(SignInFlow, SubAccountsArePickedInReplyOrderAndClosingCancelsTheStart) {
    const QJsonArray three{QJsonObject{{"small_id", 301}, {"nickname", "甲号"}},
                           QJsonObject{{"small_id", 302}, {"nickname", "乙号"}},
                           QJsonObject{{"small_id", 303}, {"nickname", "丙号"}}};
    // Three sub-accounts in the ext reply; the picker must list them in reply order, preselect row
    // 0 and set its id "301" before any confirm.
    Flow f(devConfig("ext", {}, three));
    f.app->StartGame();
    EXPECT_EQ(f.accountDialogs.pickerLines, (QStringList{"甲号", "乙号", "丙号"}));
    EXPECT_EQ(f.accountDialogs.pickerSelected, 0);
    EXPECT_EQ(f.accountDialogs.chosenBeforeConfirm, "301");
    EXPECT_EQ(f.launch.launches, 1);
    EXPECT_EQ(f.launch.uid, kUid);
    EXPECT_EQ(f.launch.token, kToken);
    // The confirmed sub-account reaches the hand-off, and the username comes from the login reply.
    EXPECT_EQ(f.launch.subAccount, "301");
    EXPECT_EQ(f.state.signIn.userName, "玩家甲");
    EXPECT_TRUE(f.dialogs.boxes.isEmpty());

    Flow closed(devConfig("ext", {}, three));
    // Closing the picker cancels the start and leaves the state not signed in.
    closed.accountDialogs.confirmPicker = false;
    closed.app->StartGame();
    EXPECT_EQ(closed.launch.launches, 0);
    EXPECT_EQ(signInStage(closed.state.signIn), SignInStage::NotSignedIn);
    // The player may press start again: a new sign-in, a new picker.
    closed.accountDialogs.confirmPicker = true;
    closed.app->StartGame();
    EXPECT_EQ(closed.dev.requests("/api/user/login").size(), 2);
    EXPECT_EQ(closed.launch.launches, 1);
    EXPECT_TRUE(closed.dialogs.boxes.isEmpty());
}

TEST(SignInFlow, AnAccountWithoutSubAccountsPlaysAsItself) {
    // A null list and an empty list both mean no picker and an empty sub-account at launch.
    for (const QJsonValue& list : {QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray())}) {
        Flow f(devConfig("ext", {}, list));
        f.app->StartGame();
        EXPECT_TRUE(f.accountDialogs.pickerLines.isEmpty());
        EXPECT_EQ(f.accountDialogs.pickerSelected, -2); // no picker
        EXPECT_EQ(f.launch.launches, 1);
        EXPECT_EQ(f.launch.subAccount, "");
    }
}

TEST(PhoneRegistration, ACodeIsRequestedCountedDownAndRegisters) {
    Flow f(devConfig("adult"));
    PhoneRegBoxes boxes;
    PhoneRegAccount& reg = f.app->phoneRegistration();
    reg.setView(&boxes);
    boxes.phone = kPhone;
    // Requesting a registration code starts this dialog's own count-down at "60" and leaves SMS
    // sign-in off.
    reg.SendRegPhoneBtnClick();
    EXPECT_EQ(boxes.caption, "60");
    EXPECT_FALSE(boxes.sendEnabled);
    EXPECT_TRUE(reg.Timer1().isActive());
    EXPECT_FALSE(f.state.signIn.FboPhoneLogin); // a registration code
    f.now += 1000;
    reg.Timer1Timer();
    EXPECT_EQ(boxes.caption, "59秒后");
    // At 60 s in total the caption is already back to "发送" and the timer stopped.
    f.now += 59000;
    reg.Timer1Timer();
    EXPECT_EQ(boxes.caption, "发送");
    EXPECT_TRUE(boxes.sendEnabled);
    EXPECT_FALSE(reg.Timer1().isActive());

    // The code qordev issued for the number; a correct code registers, shows an information box
    // and closes the dialog without launching.
    boxes.code = f.smsCode(kPhone);
    reg.sbOKClick();
    expectBoxes(f.dialogs, {{"注册成功。", "提示"}}, Icon::Information);
    EXPECT_EQ(boxes.closed, 1);
    EXPECT_EQ(f.launch.launches, 0); // registering does not sign in
    // The same number again: the service says it exists.
    reg.sbOKClick();
    EXPECT_EQ(f.dialogs.boxes.last().text, "注册失败，该手机号已存在");
}

TEST(PhoneRegistration, EveryCheckAndReplyShowsItsMessage) {
    using Focus = IPhoneRegAccountView::Box;
    const struct {
        QString phone, code;
        QString text, caption;
        Icon icon;
        std::optional<Focus> focus;
    } cases[] = {
        {"  ", "1", "手机号必须输入！", "提示信息", Icon::None, Focus::Phone},
        {"1380000000", "1", "手机号长度必须大于11位！", "提示信息", Icon::None, Focus::Phone},
        {kPhone, " ", "密码不可为空！", "提示信息", Icon::None, Focus::Code},
        {" " + kPhone, "1", "手机号必须是数字.", "提示", Icon::Error, Focus::Phone},
        {"1380000000a", "1", "手机号必须是数字.", "提示", Icon::Error, Focus::Phone},
        {kPhone, "abc", "注册失败, 原因:“abc”不是有效的整数", "提示", Icon::Error, {}},
        {kPhone, "1", "验证码错误", "提示", Icon::Error, {}}, // a code was sent to it
    };
    // A code is requested first so qordev holds one for kPhone, which lets the last case reach the
    // service and be refused.
    Flow f(devConfig("adult"));
    PhoneRegBoxes boxes;
    f.app->phoneRegistration().setView(&boxes);
    boxes.phone = kPhone;
    f.app->phoneRegistration().SendRegPhoneBtnClick();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        f.dialogs.boxes.clear();
        boxes.focused.clear();
        boxes.phone = c.phone;
        boxes.code = c.code;
        f.app->phoneRegistration().sbOKClick();
        expectBoxes(f.dialogs, {{c.text, c.caption}}, c.icon);
        // Local checks focus exactly one box; "abc" and the service's refusal focus none.
        EXPECT_EQ(boxes.focused, c.focus ? QList<Focus>{*c.focus} : QList<Focus>{});
    }
    EXPECT_EQ(boxes.closed, 0);
    // "abc" is rejected before sending, so only the last case reaches phoneReg.
    EXPECT_TRUE(f.dev.requests("/api/user/phoneReg").size() == 1);

    const struct {
        const char* scenario;
        QString text;
    } replies[] = {
        {"exists", "注册失败，手机号已存在"},
        {"no_data", "获取令牌错误！"},
        {"not_json", "连接服务器失败."},
        {"refused", "验证码错误"},
    };
    // Each scenario gets a fresh Flow with no code requested; every reply shows one box and the
    // dialog stays open.
    for (const auto& r : replies) {
        SCOPED_TRACE(r.scenario);
        Flow g(devConfig("adult", {{"phonereg", r.scenario}}));
        PhoneRegBoxes b;
        b.phone = kPhone;
        b.code = "1234";
        g.app->phoneRegistration().setView(&b);
        g.app->phoneRegistration().sbOKClick();
        expectBoxes(g.dialogs, {{r.text, "提示"}});
        EXPECT_EQ(b.closed, 0);
    }
}

TEST(RealNameVerification, EveryCheckAndReplyShowsItsMessage) {
    const struct {
        QString name, number;
        QString text, caption;
    } checks[] = {
        {" ", "11010519491231002X", "姓名必须输入！", "提示信息"},
        {"张三", "  ", "身份证不可为空！", "提示信息"},
        {"张三", "11010519491231002", "身份证长度必须为18位！", "提示信息"},
        {"张三", "1101051949123100AX", "身份证号前17位应为数字！", "青云"},
        {"张三", "11010519491231002x", "身份证号码有误！", "青云"},
        {"张三", "110105194912310021", "身份证号码有误！", "青云"},
    };
    // Login unverified and identification minor: StartGame opens the dialog, and its boxes are
    // cleared before the checks.
    Flow f(devConfig("adult", {{"login", "unverified"}, {"identification", "minor"}}));
    f.app->StartGame();
    f.dialogs.boxes.clear();
    IdentificationBoxes boxes;
    Identification& dialog = f.app->identification();
    dialog.setView(&boxes);
    for (const auto& c : checks) {
        SCOPED_TRACE(c.text.toStdString());
        f.dialogs.boxes.clear();
        boxes.name = c.name;
        boxes.number = c.number;
        dialog.sbOKClick();
        expectBoxes(f.dialogs, {{c.text, c.caption}}, Icon::None);
        // A failed local check leaves OK enabled and sends nothing.
        EXPECT_TRUE(boxes.okEnabled);
    }
    EXPECT_TRUE(f.dev.requests("/api/user/identification").isEmpty());

    // A minor: the message, the dialog closes, the start stays held.
    f.dialogs.boxes.clear();
    boxes.name = "张三";
    boxes.number = "11010519491231002X";
    dialog.sbOKClick();
    // A minor result shows its box, closes the dialog and keeps the start Held.
    expectBoxes(f.dialogs, {{"操作成功,当前实名认证为未成年用户", "提示"}});
    EXPECT_EQ(boxes.closed, 1);
    EXPECT_EQ(f.launch.launches, 0);
    EXPECT_EQ(signInStage(f.state.signIn), SignInStage::Held);

    // A refusal re-enables OK; an unreadable, empty or data-less reply leaves it disabled, and
    // only some of them show a box.
    const struct {
        const char* scenario;
        QString text; // empty: no box
        bool okEnabled;
    } replies[] = {
        {"refused", "实名认证失败:姓名与身份证号不匹配", true},
        {"not_json", "连接服务器失败.", false},
        {"no_data", "", false},
        {"empty", "", false},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.scenario);
        Flow g(devConfig("unverified", {{"identification", r.scenario}}));
        g.app->StartGame();
        g.dialogs.boxes.clear();
        IdentificationBoxes b;
        b.name = "张三";
        b.number = "11010519491231002X";
        g.app->identification().setView(&b);
        g.app->identification().sbOKClick();
        if (r.text.isEmpty())
            EXPECT_TRUE(g.dialogs.boxes.isEmpty());
        else
            expectBoxes(g.dialogs, {{r.text, "提示"}});
        EXPECT_EQ(b.okEnabled, r.okEnabled);
        EXPECT_EQ(b.closed, 0);
        // Closing the form re-enables OK and clears the boxes, whatever the reply left.
        g.app->identification().FormClose();
        EXPECT_TRUE(b.okEnabled);
        EXPECT_TRUE(b.name.isEmpty());
    }
}

TEST(AccountPages, AddressesFollowTheEditionAndThePromoter) {
    Flow f(devConfig("adult"), kVerifyUrl);
    // Changing and recovering the password both open the verify address with gameid and appid.
    f.app->OpenChangePasswordPage();
    f.app->OpenGetBackPasswordPage();
    EXPECT_EQ(f.urls.urls, (QStringList{kVerifyUrl + "?gameid=12&appid=345",
                                        kVerifyUrl + "?gameid=12&appid=345"}));
    f.app->OpenRegisterPage();
    // Registering adds an sdkappid parameter; with promote 0 the address carries no promote_id.
    EXPECT_TRUE(f.urls.urls.last().startsWith(kVerifyUrl + "?gameid=12&appid=345&sdkappid="));
    EXPECT_FALSE(f.urls.urls.last().contains("promote_id"));
}

TEST(AccountPages, WithoutAnAddressRegisteringOpensThePhoneDialogAndTheOthersExplain) {
    Flow f(devConfig("adult"));
    // Without a verify address, registering opens the phone registration dialog, and the other two
    // pages show information boxes without opening any address.
    f.app->OpenRegisterPage();
    EXPECT_EQ(f.accountDialogs.phoneRegisterShown, 1);
    f.app->OpenChangePasswordPage();
    f.app->OpenGetBackPasswordPage();
    expectBoxes(f.dialogs,
                {{"修改密码页面暂未开放，请联系客服。", "提示"},
                 {"找回密码页面暂未开放，请联系客服。", "提示"}},
                Icon::Information);
    EXPECT_TRUE(f.urls.urls.isEmpty());
}
