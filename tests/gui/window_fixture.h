// The launcher's windows built offscreen from a skin written in the text form, with the
// application object, fake message boxes and a chosen colour depth.
#pragma once

#include "app/client_app.h"
#include "app/launcher_state.h"
#include "datfile/skin_block.h"
#include "form/form_text_parser.h"
#include "form/form_writer.h"
#include "forms/main_form.h"
#include "forms/splash_form.h"

#include "fake_window.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qor::test {

// A PNG of one colour (alpha included).
inline QByteArray pngOf(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A GIF of two 1 x 1 frames that loops.
inline QByteArray twoFrameGif() {
    const QByteArray head = QByteArray::fromHex("47494638396101000100800000000000ffffff"
                                                "21ff0b4e45545343415045322e300301000000");
    const QByteArray frame =
        QByteArray::fromHex("21f904000a0000002c00000000010001000002024401003b").chopped(1);
    return head + frame + frame + QByteArray(";");
}

// The component stream of a skin text; `files` answers its file references.
inline QByteArray compileSkin(const QString& text, const QMap<QString, QByteArray>& files = {}) {
    FormParseOptions options;
    options.readFile = [files](const QString& path) -> Result<QByteArray> {
        if (!files.contains(path))
            return fail(QStringLiteral("no file %1").arg(path));
        return files.value(path);
    };
    const Result<FormObject> tree = parseFormText(text, options);
    EXPECT_TRUE(tree.ok()) << tree.error().toStdString();
    const Result<QByteArray> stream = tree ? writeForm(*tree) : Result<QByteArray>(fail("none"));
    EXPECT_TRUE(stream.ok()) << stream.error().toStdString();
    return stream.valueOr(QByteArray());
}

// A skin text: the main window of 400 x 300 keyed on fuchsia, with `children` inside.
inline QString skinWith(const QString& children) {
    return QStringLiteral("object MainForm: TMainForm\n"
                          "  ClientWidth = 400\n"
                          "  ClientHeight = 300\n"
                          "  Color = clFuchsia\n"
                          "  TransparentColor = True\n"
                          "  TransparentColorValue = clFuchsia\n") +
           children + QStringLiteral("end\n");
}

struct WindowOptions {
    int displayBits = 32;
    bool withApplication = true;
    // Set before the skin load.
    QString fullScreenText = QStringLiteral("YES");
    bool cocosClientMode = false;
};

class Windows {
    QTemporaryDir launcherDir;

public:
    // Builds the windows from a skin block (encrypted and compressed as in a .dat).
    explicit Windows(const QByteArray& skinBlock, const WindowOptions& options = {}) {
        // The start-up tick places its game directory beside the launcher.
        state.exePath = launcherDir.filePath(QStringLiteral("qorlauncher"));
        state.windowTitle = QStringLiteral("青云");
        state.config.skinBlock = skinBlock;
        state.settings.fullScreenText = options.fullScreenText;
        state.directory.cocosClientMode = options.cocosClientMode;
        if (options.withApplication)
            app = std::make_unique<TuClientApp>(state, dialogs);
        splash = std::make_unique<TSplashForm_Login_Qorvan>(state.windowTitle);
        form = new TMainForm(state, dialogs, splash.get());
        splash->setMainForm(form);
        form->setDisplayBitsPerPixel(options.displayBits);
        form->FormCreate(app.get());
    }
    static Windows fromText(const QString& text, const QMap<QString, QByteArray>& files = {},
                            const WindowOptions& options = {}) {
        return Windows(encodeSkinBlock(compileSkin(text, files)), options);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // The control of that name.
    template <typename Control>
    Control* control(const QString& name) const {
        auto* found = form->findChild<Control*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }

    LauncherState state;
    FakeDialogs dialogs;
    std::unique_ptr<TuClientApp> app;
    std::unique_ptr<TSplashForm_Login_Qorvan> splash; // owns the main window
    TMainForm* form = nullptr;
};

} // namespace qor::test
