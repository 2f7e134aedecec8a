// The main window built from skins: the binding table, the status line, the view port, a
// damaged skin, the hit-test rule.
#include "common/texts.h"
#include "controls/tu_combobox.h"
#include "controls/tu_edit.h"
#include "controls/tu_image.h"
#include "controls/tu_image_button.h"
#include "controls/tu_lable.h"
#include "controls/tu_memory_pw_check_box.h"
#include "controls/tu_phone_btn.h"
#include "controls/tu_progress_bar.h"
#include "controls/tu_switch.h"
#include "controls/tu_tree_view.h"
#include "controls/tu_web_browser.h"
#include "forms/window_preview.h"

#include "qstring_printer.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Builds one skin object block with optional indented property lines. Unlike skinObject, it sets
// no size.
QString object(const QString& name, const QString& className, const QString& properties = {}) {
    return QStringLiteral("  object %1: %2\n%3  end\n").arg(name, className, properties);
}

// Status labels are coloured through the WindowText palette role, and this reads that role back.
QColor textColor(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

// Processing events after setFocus lets the focus-in and focus-out handlers run before the test
// checks their effect.
void focus(QWidget* widget) {
    widget->setFocus();
    QCoreApplication::processEvents();
}

} // namespace

// When the skin has two TuIDEdit objects, EditID points to the last one read. Both edits still get
// the focus handlers, as the first edit's behaviour shows.
TEST(SkinBinding, TwoAccountEditsTheLastWinsAndBothGetTheHandlers) {
    Windows w = Windows::fromText(skinWith(object("First", "TuIDEdit", "    HelpText = 'one'\n") +
                                           object("Second", "TuIDEdit", "    Left = 100\n") +
                                           object("Other", "TuMemoryPwCheckBox")));
    auto* first = w.control<TuIDEdit>("First");
    auto* second = w.control<TuIDEdit>("Second");
    EXPECT_EQ(w.form->EditID(), second);
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form));
    focus(w.control<TuMemoryPwCheckBox>("Other")); // the window gave the first edit the focus
    ASSERT_EQ(first->HelpText(), "one");

    // Entering an edit that has a help text clears the help text and whatever was typed (the
    // window puts a remembered account in only after clearing the help text); leaving it empty
    // brings the default help text back: none for the edit whose skin set none.
    first->setText("typed");
    focus(first);
    EXPECT_EQ(first->HelpText(), "");
    EXPECT_EQ(first->text(), "");
    first->setText("kept");
    focus(w.control<TuMemoryPwCheckBox>("Other"));
    EXPECT_EQ(first->HelpText(), ""); // not empty: nothing comes back
    focus(first);
    EXPECT_EQ(first->text(), "kept"); // no help text: entering leaves the text
    first->clear();
    focus(w.control<TuMemoryPwCheckBox>("Other"));
    EXPECT_EQ(first->HelpText(), "one");

    // The second edit's skin set no HelpText, so it shows the account hint from construction. Once
    // it is entered the hint is gone for good, because no default was recorded to bring back.
    EXPECT_EQ(second->HelpText(), texts::kAccountHint.toString());
    focus(second);
    EXPECT_EQ(second->HelpText(), "");
    focus(first);
    EXPECT_EQ(second->HelpText(), "");
}

// The password edit follows the same enter and leave rule, and the skin's 'pw' is the default it
// returns to once it is left empty.
TEST(SkinBinding, PasswordEditLosesItsHelpTextOnEnterAndGetsTheDefaultBack) {
    Windows w = Windows::fromText(skinWith(object("Password", "TuPWEdit", "    HelpText = 'pw'\n") +
                                           object("Other", "TuMemoryPwCheckBox")));
    auto* password = w.control<TuPWEdit>("Password");
    EXPECT_EQ(w.form->EditPW(), password);
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form));
    focus(w.control<TuMemoryPwCheckBox>("Other"));
    focus(password);
    EXPECT_EQ(password->HelpText(), "");
    password->setText("secret");
    focus(w.control<TuMemoryPwCheckBox>("Other"));
    EXPECT_EQ(password->HelpText(), ""); // not empty: nothing to show
    password->clear();
    focus(password);
    focus(w.control<TuMemoryPwCheckBox>("Other"));
    EXPECT_EQ(password->HelpText(), "pw");
}

// A visible TuImage with a picture is hidden on the main window and tagged 9999 for the splash
// window to paint. This happens only with the colour key on and a 32-bit display; at 16 bits or
// without the key it stays where it is.
TEST(SkinBinding, ImagesMoveToTheSplashWindowOnlyAt32Bits) {
    const QMap<QString, QByteArray> files{{"red.png", pngOf({4, 4}, QColor(255, 0, 0, 128))}};
    const QString image = object("Picture", "TuImage",
                                 "    Left = 10\n    Top = 20\n    Width = 50\n    Height = 50\n"
                                 "    Picture.Data = @'red.png'\n");
    const QString hidden =
        object("Hidden", "TuImage", "    Visible = False\n    Picture.Data = @'red.png'\n");
    const QString empty = object("Empty", "TuImage", "    Tag = 9999\n    Visible = False\n");
    struct Case {
        const char* what;
        int bits;
        bool keyed;
        bool moved;
    };
    for (const Case& c : {Case{"32 bits", 32, true, true}, Case{"16 bits", 16, true, false},
                          Case{"no colour key", 32, false, false}}) {
        // For the no-colour-key case, the skin text is edited so that the form's TransparentColor
        // reads False.
        QString text = skinWith(image + hidden + empty);
        if (!c.keyed)
            text.replace("TransparentColor = True", "TransparentColor = False");
        WindowOptions options;
        options.displayBits = c.bits;
        Windows w = Windows::fromText(text, files, options);
        auto* picture = w.control<TuImage>("Picture");
        EXPECT_EQ(picture->isHidden(), c.moved) << c.what;
        EXPECT_EQ(picture->Tag(), c.moved ? 9999 : 0) << c.what;
        EXPECT_EQ(w.control<TuImage>("Hidden")->Tag(), 0) << c.what; // was not visible
        // The splash window is layered only at 32 bits, whatever the colour key, and in every case
        // it has the main window's geometry.
        EXPECT_EQ(w.splash->isLayered(), c.bits == 32) << c.what;
        EXPECT_EQ(w.splash->geometry(), w.form->geometry()) << c.what;
        if (c.bits != 32)
            continue;
        // The splash window paints the moved image at its place, in its own size, with alpha;
        // the tagged image without a picture is skipped.
        const QImage& composed = w.splash->composedImage();
        // composedImage spans the whole 400 by 300 window. The 4 by 4 picture placed at (10, 20)
        // covers (11, 21) with alpha 128 but not (15, 25), because it is drawn at its own size
        // rather than its control's 50 by 50.
        EXPECT_EQ(composed.size(), QSize(400, 300));
        const QColor inside = composed.pixelColor(11, 21);
        EXPECT_EQ(inside.alpha(), c.moved ? 128 : 0) << c.what;
        EXPECT_EQ(composed.pixelColor(15, 25).alpha(), 0) << c.what; // past the picture's size
    }
}

// After loading, sign-in buttons start disabled and progress bars start empty. The remember box is
// unchecked despite its skin, the status label is blank, and URL buttons with a kind hand their
// address to the application.
TEST(SkinBinding, ControlsStartAsTheLoadLeavesThem) {
    Windows w = Windows::fromText(skinWith(
        object("Start", "TuStartBtton") + object("Register", "TuRegisterButton") +
        object("Recover", "TuGetBackPassButton") + object("Change", "TuChangePassButton") +
        object("Plain", "TuImageButton") + object("Current", "TuCurProgressBar") +
        object("All", "TuAllProgressBar") +
        object("Remember", "TuMemoryPwCheckBox", "    checked = True\n") +
        object("Status", "TuInfLable", "    Caption = 'old'\n") +
        object("Label", "TuLable", "    Caption = 'kept'\n") +
        object("Home", "TuURLButton", "    URL = 'http://home'\n    URLKind = ukHomePage\n") +
        object("Pay", "TuURLButton", "    URL = 'http://pay'\n    URLKind = ukPayPage\n") +
        object("Contact", "TuURLButton",
               "    URL = 'http://contact'\n    URLKind = ukContactPage\n") +
        object("Custom", "TuURLButton", "    URL = 'http://custom'\n") +
        object("Sms", "TuPhoneBtn", "    Caption = '获取验证码'\n") +
        object("Servers", "TuServerCombobox") +
        object("Browser", "TuWebBrowser", "    Width = 200\n    Height = 100\n") +
        object("Tree", "TuTreeView")));
    for (const char* name : {"Start", "Register", "Recover", "Change"})
        EXPECT_FALSE(w.control<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(w.control<QWidget>("Plain")->isEnabled());
    for (const char* name : {"Current", "All"}) {
        const auto* bar = w.control<TuProgressBar>(name);
        EXPECT_EQ(bar->Max(), 0);
        EXPECT_EQ(bar->Position(), 0);
    }
    EXPECT_FALSE(w.control<TuMemoryPwCheckBox>("Remember")->isChecked());
    EXPECT_EQ(w.form->check1(), w.control<TuMemoryPwCheckBox>("Remember"));
    EXPECT_EQ(w.control<TuInfLable>("Status")->text(), "");
    EXPECT_EQ(w.control<TuLable>("Label")->text(), "kept");
    EXPECT_EQ(w.app->sHomePage, "http://home");
    EXPECT_EQ(w.app->sPayPage, "http://pay");
    EXPECT_EQ(w.app->sContactPage, "http://contact");
    EXPECT_EQ(w.form->PhoneBtn()->Hint(), "获取验证码");
    EXPECT_EQ(w.control<TuServerCombobox>("Servers")->placeholderText(),
              texts::kServerComboboxHint.toString());
    EXPECT_EQ(w.form->WebBrowser(), w.control<TuWebBrowser>("Browser"));
    EXPECT_TRUE(w.form->WebBrowser()->Silent());
    const double scale = w.form->GetScaleFactor();
    // The browser's skin width of 200 is divided by the form's scale factor and rounded, for
    // example 160 at a scale of 1.25.
    EXPECT_EQ(w.form->WebBrowser()->width(), qRound(200 / scale));
    // The start-up checks have not run: the tree keeps its selection.
    auto* tree = w.form->TreeView();
    ASSERT_TRUE(tree);
    tree->selectNode(tree->addTopLevelNode("一区", nullptr));
    EXPECT_EQ(tree->selectedNode(), nullptr);
    EXPECT_TRUE(w.form->SkinLoaded);
    EXPECT_TRUE(w.dialogs.boxes.isEmpty());
}

// The window-mode switch starts off for YES in any letter case. It starts on for NO, No, the empty
// text and YES with a trailing space. The client switch follows cocos mode whatever its skin State
// says, and it starts hidden.
TEST(SkinBinding, SwitchesStartFromTheFullScreenTextAndTheClientMode) {
    const QString skin = skinWith(object("WindowMode", "TuSwitch") +
                                  object("Client", "TuPcSwitch", "    State = tssOn\n"));
    struct Case {
        QString fullScreen;
        bool cocos;
        bool windowModeOn;
    };
    for (const Case& c :
         {Case{"YES", false, false}, Case{"Yes", true, false}, Case{"yes", false, false},
          Case{"NO", true, true}, Case{"No", false, true}, Case{"", false, true},
          Case{"YES ", false, true}}) {
        WindowOptions options;
        options.fullScreenText = c.fullScreen;
        options.cocosClientMode = c.cocos;
        Windows w = Windows::fromText(skin, {}, options);
        EXPECT_EQ(w.control<TuSwitch>("WindowMode")->isOn(), c.windowModeOn)
            << c.fullScreen.toStdString();
        auto* client = w.control<TuPcSwitch>("Client");
        EXPECT_EQ(client->isOn(), c.cocos);
        EXPECT_TRUE(client->isHidden());
        EXPECT_EQ(w.form->PcSwitch(), client);
    }
    Windows w = Windows::fromText(skin);
    w.form->show();
    QTest::mouseClick(w.control<TuSwitch>("WindowMode"), Qt::LeftButton);
    // Clicks alternate the saved full-screen text, giving No after the first click and Yes after
    // the second.
    EXPECT_EQ(w.state.settings.fullScreenText, "No");
    QTest::mouseClick(w.control<TuSwitch>("WindowMode"), Qt::LeftButton);
    EXPECT_EQ(w.state.settings.fullScreenText, "Yes");
    // The client switch is made visible before it is clicked. Turning it on sets cocos mode and
    // sets SrvCoCosPc to 3.
    w.form->setClientSwitchVisible(true);
    QTest::mouseClick(w.control<TuPcSwitch>("Client"), Qt::LeftButton);
    EXPECT_TRUE(w.state.directory.cocosClientMode);
    EXPECT_EQ(w.state.directory.link.SrvCoCosPc, 3);
}

// Print writes the same text to every TuInfLable, coloured yellow for mtWaringin, red for mtError
// and green for mtNormal. It leaves TuLable captions alone.
TEST(StatusLine, PrintColoursEveryStatusLabel) {
    Windows w =
        Windows::fromText(skinWith(object("One", "TuInfLable") + object("Two", "TuInfLable") +
                                   object("Plain", "TuLable", "    Caption = 'untouched'\n")));
    struct Case {
        TMessageType type;
        QColor color;
    };
    for (const Case& c : {Case{mtWaringin, QColor(255, 255, 0)}, Case{mtError, QColor(255, 0, 0)},
                          Case{mtNormal, QColor(0, 255, 0)}}) {
        w.app->Print(c.type, QStringLiteral("服务器状态良好"));
        for (const char* name : {"One", "Two"}) {
            EXPECT_EQ(w.control<TuInfLable>(name)->text(), QStringLiteral("服务器状态良好"));
            EXPECT_EQ(textColor(w.control<TuInfLable>(name)), c.color);
        }
    }
    EXPECT_EQ(w.control<TuLable>("Plain")->text(), "untouched");

    // Without any status label, nothing shows and nothing fails; without a main window neither.
    Windows bare = Windows::fromText(skinWith({}));
    bare.app->Print(mtError, "nowhere");
    // Deleting the form must clear the application's pointer to it, and this is checked before
    // Print runs again.
    delete bare.form;
    EXPECT_EQ(bare.app->mainForm(), nullptr);
    bare.app->Print(mtError, "nowhere");
}

// With an empty skin every has-query is false, and every setter runs without a control to act on.
// Every getter then returns an empty value.
TEST(MainWindowView, EveryAccessorCopesWithAMissingControl) {
    Windows w = Windows::fromText(skinWith({}));
    ILauncherView& view = *w.form;
    EXPECT_FALSE(view.hasAccountEdit());
    EXPECT_FALSE(view.hasPasswordEdit());
    EXPECT_FALSE(view.hasAccountCombobox());
    EXPECT_FALSE(view.hasRememberBox());
    EXPECT_FALSE(view.hasPhoneButton());
    EXPECT_FALSE(view.hasResolutionCombobox());
    EXPECT_FALSE(view.hasDownloadLevelCombobox());
    EXPECT_FALSE(view.hasClientSwitch());
    EXPECT_FALSE(view.hasWebBrowser());
    view.setStatusText(0xFF0000, "x");
    view.setAccountEditText("a");
    view.setAccountEditHelpText("a");
    view.setPasswordText("p");
    view.setAccountComboboxText("a", IAccountView::TextLook::Typed);
    view.setAccountComboboxLook(IAccountView::TextLook::Hint);
    view.setAccountItems({"a"});
    view.setRememberBoxChecked(true);
    view.setLoginButtonsEnabled(true);
    view.setProgressMaximum(IProgressView::Bar::All, 5);
    view.advanceProgress(IProgressView::Bar::Current);
    view.fillProgress(IProgressView::Bar::All);
    view.setPhoneButtonCaption("60");
    view.setPhoneButtonEnabled(false);
    view.setResolutionItems({"1280x800"}, 0);
    view.toggleResolutionList();
    view.setDownloadLevelItems({"高速"}, 0);
    view.setClientSwitchVisible(true);
    view.setClientSwitchOn(true);
    view.navigateWebBrowser("http://x");
    view.showBrowserPages();
    view.setUrlButtonEnabled(3, true);
    EXPECT_EQ(view.accountEditText(), "");
    EXPECT_EQ(view.passwordText(), "");
    EXPECT_EQ(view.accountComboboxText(), "");
    EXPECT_TRUE(view.accountComboboxTexts().isEmpty());
    EXPECT_FALSE(view.rememberBoxChecked());
    EXPECT_TRUE(view.rememberBoxStates().isEmpty());
    EXPECT_EQ(view.phoneButtonHint(), "");
    EXPECT_FALSE(view.selectResolutionText("1280x800"));
    EXPECT_TRUE(view.urlButtonAddresses().isEmpty());
}

// Setters act on every control of the matching kind. Getters that read a single value use the last
// such control the binding kept.
TEST(MainWindowView, ActsOnEveryControlOfTheKind) {
    Windows w = Windows::fromText(skinWith(
        object("Start", "TuStartBtton") + object("Recover", "TuGetBackPassButton") +
        object("Plain", "TuImageButton", "    Enabled = False\n") +
        object("Res1", "TuResolutionCombobox") + object("Res2", "TuResolutionCombobox") +
        object("Cur1", "TuCurProgressBar") + object("Cur2", "TuCurProgressBar") +
        object("All", "TuAllProgressBar") + object("Accounts", "TuCombobox") +
        object("Url1", "TuURLButton", "    URL = 'http://a'\n") + object("Url2", "TuURLButton") +
        object("Box1", "TuMemoryPwCheckBox") + object("Box2", "TuMemoryPwCheckBox")));
    ILauncherView& view = *w.form;
    w.app->EnableLoginButtons(true);
    EXPECT_TRUE(w.control<QWidget>("Start")->isEnabled());
    EXPECT_TRUE(w.control<QWidget>("Recover")->isEnabled());
    EXPECT_FALSE(w.control<QWidget>("Plain")->isEnabled()); // not a sign-in button

    // The list is copied into each resolution box, and the out-of-range index leaves every box
    // without a current item.
    view.setResolutionItems({"1280x800", "1920x1080"}, 8);
    for (const char* name : {"Res1", "Res2"}) {
        EXPECT_EQ(w.control<QComboBox>(name)->count(), 2);
        EXPECT_EQ(w.control<QComboBox>(name)->currentIndex(), -1); // 8 names no item
    }
    // selectResolutionText matches case-sensitively and acts only on the kept box. Res1 therefore
    // stays unset, and the upper-case X finds nothing.
    EXPECT_TRUE(view.selectResolutionText("1920x1080"));
    EXPECT_EQ(w.control<QComboBox>("Res2")->currentIndex(), 1); // the kept box is the last
    EXPECT_EQ(w.control<QComboBox>("Res1")->currentIndex(), -1);
    EXPECT_FALSE(view.selectResolutionText("1920X1080"));

    view.setProgressMaximum(IProgressView::Bar::Current, 10);
    // From position 4, advanceProgress moves every Current bar to 5 and leaves the All bar at 0.
    // fillProgress then sets the Current bars to their maximum of 10.
    view.setProgressPosition(IProgressView::Bar::Current, 4);
    view.advanceProgress(IProgressView::Bar::Current);
    for (const char* name : {"Cur1", "Cur2"})
        EXPECT_EQ(w.control<TuProgressBar>(name)->Position(), 5);
    EXPECT_EQ(w.control<TuProgressBar>("All")->Position(), 0);
    view.fillProgress(IProgressView::Bar::Current);
    EXPECT_EQ(w.control<TuProgressBar>("Cur1")->Position(), 10);

    // Typed text set before the items are replaced survives the replacement. accountComboboxTexts
    // reports one text per TuCombobox.
    view.setAccountComboboxText("player", IAccountView::TextLook::Typed);
    view.setAccountItems({"a", "b"});
    EXPECT_EQ(view.accountComboboxText(), "player"); // replacing the items keeps the text
    EXPECT_EQ(w.control<QComboBox>("Accounts")->count(), 2);
    EXPECT_EQ(view.accountComboboxTexts(), QStringList{"player"});

    // Addresses come in skin order, with an empty string for a button whose skin set no URL.
    // setUrlButtonEnabled takes an index into that order.
    EXPECT_EQ(view.urlButtonAddresses(), (QStringList{"http://a", ""}));
    view.setUrlButtonEnabled(1, false);
    EXPECT_FALSE(w.control<QWidget>("Url2")->isEnabled());
    w.control<QCheckBox>("Box2")->setChecked(true);
    // rememberBoxStates lists each box's checked state in skin order.
    EXPECT_EQ(view.rememberBoxStates(), (QList<bool>{false, true}));
    EXPECT_TRUE(view.rememberBoxChecked()); // check1 is the last box
}

// A truncated skin stream keeps the controls read before the damage and shows one kSkinLoadFailed
// box with the window title. It still opens the window, with the application's timer running.
TEST(SkinLoad, ADamagedSkinKeepsWhatWasReadAndSaysSo) {
    const QByteArray stream = compileSkin(
        skinWith(object("Early", "TuInfLable", "    Caption = 'a'\n") +
                 object("Late", "TuLable", "    Caption = '" + QString(200, u'x') + "'\n")));
    // Cut inside the second control: the first is read, the second is not complete.
    Windows cut(encodeSkinBlock(stream.left(stream.size() - 120)));
    ASSERT_EQ(cut.dialogs.boxes.size(), 1);
    EXPECT_EQ(cut.dialogs.boxes[0].text, texts::kSkinLoadFailed.toString());
    EXPECT_EQ(cut.dialogs.boxes[0].caption, "青云");
    EXPECT_TRUE(cut.form->findChild<TuInfLable*>("Early"));
    EXPECT_TRUE(cut.form->SkinLoaded);
    EXPECT_EQ(cut.app->mainForm(), cut.form);
    EXPECT_TRUE(cut.app->timer()->isActive()); // opened

    // An empty block and a block that is not a skin each give one message box and a form with no
    // components, and the form still counts as loaded.
    for (const QByteArray& block : {QByteArray(), QByteArray("not a skin block at all")}) {
        Windows none(block);
        EXPECT_EQ(none.dialogs.boxes.size(), 1);
        EXPECT_TRUE(none.form->components().isEmpty());
        EXPECT_TRUE(none.form->SkinLoaded);
    }
}

// Dragging on the main window must not move it. A label on another TuForm drags that form by
// exactly the mouse's travel.
TEST(HitTest, TheMainWindowsSurfaceAndLabelsTakeNoAction) {
    Windows w = Windows::fromText(
        skinWith("  Color = clNavy\n" +
                 object("Label", "TuLable",
                        "    Left = 10\n    Top = 10\n    Width = 100\n    Height = 30\n"
                        "    Caption = 'drag me'\n")));
    w.form->show();
    const QPoint start = w.form->pos();
    // (40, 20) lies inside the label's rectangle of 100 by 30 at (10, 10). After the press, the
    // move by (50, 40) and the release, the window must be where it started.
    const QPoint on(40, 20);
    QTest::mousePress(w.form, Qt::LeftButton, {}, on);
    QTest::mouseMove(w.form, on + QPoint(50, 40));
    QTest::mouseRelease(w.form, Qt::LeftButton, {}, on + QPoint(50, 40));
    EXPECT_EQ(w.form->pos(), start);

    // A label on any other form drags it: where the platform has a move loop of its own
    // (Windows) that loop drags the window, and synthetic mouse events do not drive it.
    if (QGuiApplication::platformName() == u"windows")
        GTEST_SKIP() << "the system's own move loop drags the window; test events do not drive it";
    TuForm other;
    other.resize(200, 100);
    auto* label = new TuLable(&other);
    label->setGeometry(10, 10, 100, 30);
    other.show();
    const QPoint before = other.pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(label, QPoint(55, 45));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(55, 45));
    // The mouse went from (5, 5) to (55, 45) on the label, so the form must have moved by exactly
    // (50, 40).
    EXPECT_EQ(other.pos(), before + QPoint(50, 40));
}

// The splash window shares the title, takes no focus, and moves together with the main window in
// both directions. Once hidden, it polls the client every second and shows again when the poll
// reports that the client has ended.
TEST(SplashWindow, FollowsAndCarriesTheMainWindow) {
    Windows w = Windows::fromText(skinWith({}));
    EXPECT_EQ(w.splash->windowTitle(), "青云");
    EXPECT_TRUE(w.splash->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(w.splash->testAttribute(Qt::WA_ShowWithoutActivating));
    w.splash->show();
    w.splash->move(w.splash->pos() + QPoint(30, 20));
    EXPECT_EQ(w.form->pos(), w.splash->pos());
    w.form->move(w.form->pos() + QPoint(-10, 5));
    EXPECT_EQ(w.splash->pos(), w.form->pos());

    bool ended = false;
    w.splash->setClientPoll([&ended] { return ended; });
    w.splash->hide();
    ASSERT_EQ(w.splash->Timer()->interval(), 1000);
    ended = true;
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.splash->isVisible(); }, 5000));
}

// The main window paints the splash picture itself only where a control lies, so (30, 20) inside
// the label is blue and (200, 200) is transparent. composeLauncherWindow fills the blue background
// in everywhere.
TEST(SplashWindow, ItsPictureShowsUnderTheControlsOfAKeyedWindow) {
    const QMap<QString, QByteArray> files{{"bg.png", pngOf({400, 300}, QColor(0, 0, 255))}};
    Windows w = Windows::fromText(
        skinWith(object("Background", "TuImage", "    Picture.Data = @'bg.png'\n") +
                 object("Label", "TuLable",
                        "    Left = 10\n    Top = 10\n    Width = 50\n    Height = 20\n")),
        files);
    // Drawn by the main window itself where a control lies, whatever the window system does
    // with translucent windows; nowhere else.
    const QImage main = w.form->grab().toImage();
    EXPECT_EQ(main.pixelColor(30, 20), QColor(0, 0, 255));
    EXPECT_EQ(main.pixelColor(200, 200).alpha(), 0);
    const QImage both = composeLauncherWindow(*w.splash, *w.form);
    EXPECT_EQ(both.pixelColor(200, 200), QColor(0, 0, 255));
}
