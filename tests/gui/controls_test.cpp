// The launcher controls on their own: the registry, and the behaviours that matter.
#include "common/texts.h"
#include "controls/form_window.h"
#include "controls/tu_combobox.h"
#include "controls/tu_custom_form.h"
#include "controls/tu_edit.h"
#include "controls/tu_image.h"
#include "controls/tu_image_button.h"
#include "controls/tu_switch.h"
#include "controls/tu_tree_view.h"
#include "form/skin_schema.h"
#include "forms/tree_colours.h"
#include "model/t_server_item.h"
#include "skin/control_registry.h"

#include "qstring_printer.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Hands a form's controls an application object whose operations are scripted.
class ScriptedApplication final : public IuApplication {
public:
    // Optional hook that StartGame runs after recording its call. A test can use it to look at a
    // button while the operation is running, or to make the operation throw.
    std::function<void()> startGame;
    // Each overridden operation appends its name here, and OpenURL adds the address. The tests
    // compare this ordered record with the call they expect.
    QStringList calls;

    void StartGame() override {
        calls << "StartGame";
        if (startGame)
            startGame();
    }
    void ConfirmClose() override { calls << "ConfirmClose"; }
    void OpenRegisterPage() override { calls << "OpenRegisterPage"; }
    void OpenChangePasswordPage() override { calls << "OpenChangePasswordPage"; }
    void OpenGetBackPasswordPage() override { calls << "OpenGetBackPasswordPage"; }
    void OpenURL(const QString& url) override { calls << "OpenURL " + url; }
    void ShowSettings() override { calls << "ShowSettings"; }
    void RepairClient() override { calls << "RepairClient"; }
    void ToggleResolutionList() override { calls << "ToggleResolutionList"; }
    void ShowPhoneRegister() override { calls << "ShowPhoneRegister"; }
};

// Presses and releases the left button at the widget's centre through QTest, so the widget's own
// mouse handling runs as it would for a real click.
void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// The registry's list must equal the schema's registered classes in the same order, and there must
// be 31 of them. Each name must give a widget of exactly that class, parented to the widget passed
// in.
TEST(ControlRegistry, CreatesExactlyTheRegisteredClassesByName) {
    QStringList schemaNames;
    for (const skin::ClassInfo& info : skin::classes())
        if (info.registered)
            schemaNames.append(QLatin1StringView(info.name));
    EXPECT_EQ(registeredControlClasses(), schemaNames);
    EXPECT_EQ(schemaNames.size(), 31);
    QWidget parent;
    for (const QString& name : schemaNames) {
        QWidget* control = createControl(name.toLower(), &parent); // the reader's case rule
        ASSERT_TRUE(control) << name.toStdString();
        // metaObject reports the class name with its namespace, so a registered name such as
        // TuSwitch must come back as qor::TuSwitch.
        EXPECT_EQ(QString::fromLatin1(control->metaObject()->className()), "qor::" + name);
        EXPECT_EQ(control->parentWidget(), &parent);
    }
    // Unregistered names give a null control: TuEdit and TuCustomForm, a name outside the schema,
    // and the empty name.
    for (const char* name : {"TuEdit", "TuCustomForm", "TButton", ""})
        EXPECT_FALSE(createControl(QString::fromLatin1(name), &parent)) << name;
}

// A click on each registered button class must call only that class's own application operation,
// and only after OnClick has run. TuImageButton and TuDwonDropButton call nothing.
TEST(ImageButton, EachClassCallsItsOperation) {
    TuForm form;
    ScriptedApplication application;
    form.setApplication(&application);
    struct Case {
        const char* className;
        QString call;
    };
    const Case cases[] = {
        {"TuStartBtton", "StartGame"},
        {"TuCloseButton", "ConfirmClose"},
        {"TuRegisterButton", "OpenRegisterPage"},
        {"TuChangePassButton", "OpenChangePasswordPage"},
        {"TuGetBackPassButton", "OpenGetBackPasswordPage"},
        {"TuConfigButton", "ShowSettings"},
        {"TuRepairButton", "RepairClient"},
        {"TuResolutionButton", "ToggleResolutionList"},
        {"TuPhoneRepairButton", "ShowPhoneRegister"},
        {"TuImageButton", ""},
        {"TuDwonDropButton", ""},
    };
    for (const Case& c : cases) {
        // The record is cleared for each case so that each comparison sees only the calls from
        // this button's single click.
        application.calls.clear();
        // The static_cast holds only because every class in the table is a TuImageButton, since
        // createControl returns a plain QWidget.
        auto* button =
            static_cast<TuImageButton*>(createControl(QString::fromLatin1(c.className), &form));
        int clicks = 0;
        button->OnClick = [&clicks, &application] {
            EXPECT_TRUE(application.calls.isEmpty()); // OnClick comes first
            ++clicks;
        };
        click(button);
        EXPECT_EQ(clicks, 1) << c.className;
        EXPECT_EQ(application.calls, c.call.isEmpty() ? QStringList() : QStringList{c.call})
            << c.className;
    }
    // TuURLButton is built outside the table because its call carries the address given to SetURL.
    auto* url = new TuURLButton(&form);
    url->SetURL("https://www.example/");
    click(url);
    EXPECT_EQ(application.calls.last(), "OpenURL https://www.example/");
}

// While StartGame runs, TuStartBtton stays disabled. When the operation throws, one message box
// must show the exception text with the form's window title as its caption, and the button must be
// enabled again.
TEST(ImageButton, AGuardedButtonIsEnabledAgainWhenItsOperationRaises) {
    TuForm form;
    FakeDialogs dialogs;
    form.setDialogs(&dialogs);
    form.setWindowTitle("青云");
    ScriptedApplication application;
    form.setApplication(&application);
    auto* start = new TuStartBtton(&form);
    bool disabledWhileRunning = false;
    // The enabled state can only be observed from inside the operation, so the hook records it
    // there and then throws.
    application.startGame = [&] {
        disabledWhileRunning = !start->isEnabled();
        throw std::runtime_error("the update list is damaged");
    };
    click(start);
    EXPECT_TRUE(disabledWhileRunning);
    EXPECT_TRUE(start->isEnabled());
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text, "the update list is damaged");
    EXPECT_EQ(dialogs.boxes[0].caption, "青云");
    // With the hook cleared, the second click completes normally, and the record then holds two
    // StartGame calls: the failed one and this one.
    application.startGame = nullptr;
    click(start); // and it works again
    EXPECT_EQ(application.calls.size(), 2);
}

// With no application set, the start button does nothing and the close button hides its own form.
TEST(ImageButton, WithoutAnApplicationTheCloseButtonClosesItsForm) {
    TuForm form;
    auto* close = new TuCloseButton(&form);
    auto* start = new TuStartBtton(&form);
    form.show();
    click(start); // does nothing, raises nothing
    EXPECT_TRUE(form.isVisible());
    click(close);
    EXPECT_FALSE(form.isVisible());
}

// The normal picture is half-transparent blue and the disabled one is opaque red. The centre pixel
// therefore shows which picture was drawn and whether its alpha was kept.
TEST(ImageButton, DrawsTheStatePictureWithItsAlpha) {
    TuForm form;
    auto* button = new TuImageButton(&form);
    button->resize(10, 10);
    QImage normal(10, 10, QImage::Format_ARGB32_Premultiplied);
    normal.fill(QColor(0, 0, 255, 128));
    QImage disabled(10, 10, QImage::Format_ARGB32_Premultiplied);
    disabled.fill(QColor(255, 0, 0));
    button->SetPicture(normal);
    button->SetPictureDisabled(disabled);
    // Renders into a fully transparent image, so any alpha read back comes from the button's
    // picture alone.
    const auto pixel = [button] {
        QImage shot(button->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        button->render(&shot, {}, {}, QWidget::DrawChildren);
        return shot.pixelColor(5, 5);
    };
    EXPECT_EQ(pixel().alpha(), 128);
    EXPECT_EQ(pixel().blue(), 255);
    button->setEnabled(false);
    EXPECT_EQ(pixel(), QColor(255, 0, 0));
}

// TuEdit keeps the first help text ever set as its default, while HelpText reports the latest one.
// The help text shows only while the edit is empty and another widget has the focus.
TEST(TuEdit, HelpTextShowsOnlyWhileEmptyAndUnfocused) {
    TuForm form;
    auto* edit = new TuEdit(&form);
    auto* other = new QLineEdit(&form);
    edit->SetHelpText("first");
    edit->SetHelpText("second"); // the first stays the default
    EXPECT_EQ(edit->defaultHelpText(), "first");
    EXPECT_EQ(edit->HelpText(), "second");
    form.show();
    // Focus changes only take effect in an active window, so the test waits for activation before
    // moving the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    other->setFocus();
    EXPECT_TRUE(edit->showsHelpText());
    edit->setFocus();
    EXPECT_FALSE(edit->showsHelpText());
    other->setFocus();
    EXPECT_TRUE(edit->showsHelpText());
    edit->setText("player");
    EXPECT_FALSE(edit->showsHelpText());

    // The registered edits assign their help texts themselves: no default until one is set.
    TuIDEdit account(&form);
    TuPWEdit password(&form);
    // TuIDEdit and TuPWEdit set their hints while they are built, and that does not record a
    // default. This is why defaultHelpText is still empty for the account edit.
    EXPECT_EQ(account.HelpText(), texts::kAccountHint.toString());
    EXPECT_EQ(password.HelpText(), texts::kPasswordHint.toString());
    EXPECT_TRUE(account.defaultHelpText().isEmpty());
    // The password edit masks its text, and its style is asked to draw each hidden character as an
    // asterisk.
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
    EXPECT_EQ(
        password.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &password),
        '*');
}

// Return and Enter must not raise returnPressed on a TuEdit. Return in a TuCombobox must neither
// add an item nor change the edit's text.
TEST(TuEdit, EnterIsSwallowed) {
    TuForm form;
    auto* edit = new TuEdit(&form);
    auto* accounts = new TuCombobox(&form);
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 0);
    accounts->addItem("one");
    const QString text = accounts->currentText();
    QTest::keyClick(accounts, Qt::Key_Return);
    EXPECT_EQ(accounts->count(), 1);
    EXPECT_EQ(accounts->currentText(), text);
}

// A new TuCombobox shows the account hint, and both the box's and its line edit's text colours are
// set to the hint colour (0xD0, 0xCC, 0xC2).
TEST(TuCombobox, StartsWithTheAccountHintInTheHintColour) {
    TuCombobox accounts;
    EXPECT_EQ(accounts.currentText(), texts::kAccountHint.toString());
    EXPECT_EQ(accounts.lineEdit()->palette().color(QPalette::Text), QColor(0xD0, 0xCC, 0xC2));
    EXPECT_EQ(accounts.palette().color(QPalette::Text), QColor(0xD0, 0xCC, 0xC2));
    TuResolutionCombobox resolutions;
    QImage arrow(4, 4, QImage::Format_ARGB32_Premultiplied);
    resolutions.SetButtonPicture(arrow);
    arrow.fill(Qt::red); // the box keeps its own copy
    EXPECT_NE(resolutions.ButtonPicture().pixelColor(0, 0), QColor(Qt::red));
}

// TuSwitch starts on and TuPcSwitch starts off, each with the caption for its state. A click flips
// the state before OnClick runs, while SetState changes the state and caption without raising
// OnClick.
TEST(TuSwitch, ClickTurnsTheStateThenRaisesOnClick) {
    TuSwitch windowMode;
    TuPcSwitch client;
    EXPECT_TRUE(windowMode.isOn());
    EXPECT_FALSE(client.isOn());
    EXPECT_EQ(windowMode.caption(), texts::kWindowModeOn.toString());
    EXPECT_EQ(client.caption(), texts::kClientKindOff.toString());
    QList<bool> seen;
    client.OnClick = [&] { seen.append(client.isOn()); };
    click(&client);
    click(&client);
    // The first click turns the off switch on, so OnClick sees true; after the second click it
    // sees false.
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    client.SetState(true); // from code: no click
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(client.caption(), texts::kClientKindOn.toString());
}

// OnChanging vetoes a selection change when it returns false. The tree and TServerItem keep their
// link to each other consistent when either side is destroyed.
TEST(TuTreeView, GuardsItsSelectionAndForgetsItsItems) {
    TuTreeView tree;
    bool allow = false;
    tree.OnChanging = [&allow] { return allow; };
    TServerItem server;
    TuTreeNode* group = tree.addTopLevelNode("一区", nullptr);
    auto* row = static_cast<TuTreeNode*>(group->AddChild("青云-畅通", &server));
    // The item holds a pointer to its row and the row holds the item as Data. Both directions are
    // set before deletion is tested from either side.
    server.SetNode(row);
    tree.selectNode(row);
    EXPECT_EQ(tree.selectedNode(), nullptr); // refused
    allow = true;
    tree.selectNode(row);
    EXPECT_EQ(tree.selectedNode(), row);
    EXPECT_EQ(row->Data(), &server);

    tree.clearNodes(); // the tree deletes its rows: the item forgets its node
    EXPECT_EQ(server.Node(), nullptr);
    {
        TServerItem gone;
        gone.SetNode(tree.addTopLevelNode("x", nullptr)->AddChild("y", &gone));
        // clearNodes left no rows, so the new group is the only top-level node and sits at index
        // 0.
        EXPECT_EQ(tree.topLevelNode(0)->childCount(), 1);
    } // the item deletes its node
    EXPECT_EQ(tree.topLevelNode(0)->childCount(), 0);
}

// serverTreeRowLook colours group rows yellow, active servers green and inactive servers red. Rows
// whose data is another item or null get no colour, and only coloured rows take the red background
// and bold text when selected.
TEST(TuTreeView, RowColoursFollowTheRowsData) {
    TuTreeView tree;
    TServerItem active;
    TServerItem down;
    down.FActive = false;
    TuCollectionItem other(nullptr);
    TuTreeNode* group = tree.addTopLevelNode("一区", nullptr);
    const auto* activeRow = static_cast<TuTreeNode*>(group->AddChild("a", &active));
    const auto* downRow = static_cast<TuTreeNode*>(group->AddChild("b", &down));
    const auto* otherRow = static_cast<TuTreeNode*>(group->AddChild("c", &other));
    // A row with no data at all checks that the lookup copes with a null Data.
    const auto* bare = static_cast<TuTreeNode*>(group->AddChild("d", nullptr));
    struct Case {
        const TuTreeNode* node;
        std::optional<QColor> text;
    };
    for (const Case& c : {Case{group, QColor(255, 255, 0)}, Case{activeRow, QColor(0, 255, 0)},
                          Case{downRow, QColor(255, 0, 0)}, Case{otherRow, std::nullopt},
                          Case{bare, std::nullopt}}) {
        for (const bool selected : {false, true}) {
            const TreeRowLook look = serverTreeRowLook(*c.node, selected);
            EXPECT_EQ(look.text, c.text) << c.node->Text().toStdString();
            const bool coloured = c.text.has_value() && selected;
            EXPECT_EQ(look.selectedBackground,
                      coloured ? std::optional<QColor>(QColor(255, 0, 0)) : std::nullopt);
            EXPECT_EQ(look.selectedBold, coloured);
        }
    }
}

// A GIF starts animating only when Loaded is called after its data is set. A PNG stays still at
// its own size, and bytes that decode to no picture leave Picture null.
TEST(TuImage, AGifAnimatesAfterLoading) {
    TuImage image;
    ASSERT_TRUE(image.setSkinProperty("Picture.Data", FormValue::binary(twoFrameGif())));
    ASSERT_TRUE(image.Picture());
    EXPECT_FALSE(image.animating());
    image.Loaded();
    EXPECT_TRUE(image.animating());
    TuImage still;
    still.setSkinProperty("Picture.Data", FormValue::binary(pngOf({2, 2}, Qt::red)));
    still.Loaded();
    EXPECT_FALSE(still.animating());
    EXPECT_EQ(still.currentImage().size(), QSize(2, 2));
    TuImage none; // bytes that are no picture
    none.setSkinProperty("Picture.Data", FormValue::binary("nothing"));
    EXPECT_FALSE(none.Picture());
}

// opaqueRegion keeps every pixel whose alpha is above zero. The block at (10, 10), 40 by 20,
// therefore includes the column at x = 10 that was drawn with alpha 1.
TEST(WindowShape, IsWhereThePictureIsNotFullyTransparent) {
    QImage picture(100, 60, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 50; ++x)
            picture.setPixelColor(x, y, QColor(255, 0, 0, x == 10 ? 1 : 200));
    const QRegion shape = opaqueRegion(picture);
    // Columns 10 to 49 and rows 10 to 29 give a bounding rectangle at (10, 10) of size 40 by 20.
    EXPECT_EQ(shape.boundingRect(), QRect(10, 10, 40, 20));
    EXPECT_TRUE(shape.contains(QPoint(10, 10))); // barely visible still counts
    EXPECT_FALSE(shape.contains(QPoint(60, 40)));
}
