// Any bytes as the skin of the launcher's windows, built offscreen with the application object,
// bound, painted and driven through the view port. The first byte chooses what the bytes are:
// the skin block of a .dat, a component stream (the signature put in front when missing), or
// the material of a well-formed skin of the registered classes with properties of the kinds
// they publish, written out and then cut short.
#include "app/client_app.h"
#include "app/launcher_state.h"
#include "common/dialogs.h"
#include "datfile/skin_block.h"
#include "form/form_writer.h"
#include "form/skin_schema.h"
#include "forms/main_form.h"
#include "forms/splash_form.h"
#include "forms/window_preview.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Reads the fuzz input front to back, one byte per call to next(). Once the bytes are used up,
// next() returns 0 and take() returns an empty array, so generation still finishes in the same way
// for the same input.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    // The first byte picks the size of the number. It can be 0..63, a signed 16-bit value, a
    // signed 32-bit value, or a multiple of 9 from 0 to 2295. For example, a selector of 3
    // followed by 255 gives 255 * 9 = 2295.
    qint64 integer() {
        switch (next() % 4) {
        case 0:
            return next() % 64;
        case 1:
            return static_cast<qint16>(next() | next() << 8);
        case 2:
            // The top byte is widened to quint32 before the shift, so a byte of 128 or more
            // reaches the sign bit only through the final qint32 cast.
            return static_cast<qint32>(next() | next() << 8 | next() << 16 | quint32(next()) << 24);
        default:
            return next() * 9; // window-sized
        }
    }
    // The count is clamped to what is left. Callers pass the whole input size to mean "the rest".
    QByteArray take(std::size_t count) {
        count = std::min(count, size_);
        QByteArray bytes(reinterpret_cast<const char*>(data_), static_cast<qsizetype>(count));
        data_ += count;
        size_ -= count;
        return bytes;
    }
    bool empty() const { return size_ == 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Answers No to every yes/no question and Ok to every other box, so no message box waits for a
// player during the offscreen run.
class SilentDialogs final : public qor::IDialogs {
public:
    Answer messageBox(const QString&, const QString&, Icon, Buttons buttons) override {
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
};

// Encodes a solid image of the given size and colour as PNG bytes. It supplies the well-formed
// part of Picture values.
QByteArray png(int width, int height, QRgb color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// These identifiers are offered to every enum, event and integer-or-ident property, whichever
// property it is. A property can therefore receive a name that belongs to another enumeration.
const char* const kIdents[] = {"alClient",  "alTop",  "tssOn",     "tssOff",    "ukHomePage",
                               "bsNone",    "clRed",  "clFuchsia", "clBtnFace", "crHandPoint",
                               "pbstError", "clNone", "fsBold",    "x"};

// Turns a property kind into a value drawn from the bytes. Kinds not handled here give nullopt,
// and addProperties then skips that property.
std::optional<qor::FormValue> valueOf(qor::skin::PropertyKind kind, Bytes& bytes) {
    using K = qor::skin::PropertyKind;
    switch (kind) {
    case K::Integer:
        return qor::FormValue::integer(bytes.integer());
    case K::Boolean:
        return qor::FormValue::boolean(bytes.next() & 1);
    case K::Text:
        return qor::FormValue::text(QString::fromUtf8(bytes.take(bytes.next() % 12)));
    case K::Enum:
    case K::Event:
        return qor::FormValue::ident(QLatin1StringView(kIdents[bytes.next() % std::size(kIdents)]));
    case K::IntegerOrIdent:
        return bytes.next() & 1 ? qor::FormValue::integer(bytes.integer())
                                : qor::FormValue::ident(QLatin1StringView(
                                      kIdents[bytes.next() % std::size(kIdents)]));
    case K::Set:
        // A set always carries the same two members and consumes no bytes.
        return qor::FormValue::set({QStringLiteral("fsBold"), QStringLiteral("fsItalic")});
    case K::Binary:
        return qor::FormValue::binary(bytes.take(bytes.next() % 16));
    case K::Picture:
        // A Picture is one of three things: a valid PNG of 1 to 40 pixels per side in a
        // half-opaque colour, a small PNG behind a class name whose length byte (9) is put in
        // front, or raw bytes.
        switch (bytes.next() % 3) {
        case 0:
            return qor::FormValue::binary(
                png(1 + bytes.next() % 40, 1 + bytes.next() % 40, 0x80FF0000u | bytes.next()));
        case 1:
            return qor::FormValue::binary("\x09TPngImage" + png(3, 3, 0xFF00FF00u));
        default:
            return qor::FormValue::binary(bytes.take(bytes.next() % 24));
        }
    default:
        return std::nullopt;
    }
}

// The properties of a type that take plain values, nested objects' members included.
void leafProperties(const qor::skin::TypeInfo& type, const QString& prefix,
                    std::vector<std::pair<QString, qor::skin::PropertyKind>>& out, int depth = 0) {
    // Recurses into typed Object properties at most two levels deep, joining names with dots.
    // Collections, untyped objects and objects past that depth add nothing.
    for (const qor::skin::PropertyGroup& group : type.groups) {
        for (const qor::skin::PropertyInfo& property : group) {
            const QString name = prefix + QLatin1StringView(property.name);
            if (property.kind == qor::skin::PropertyKind::Object && property.type && depth < 2)
                leafProperties(*property.type, name + u'.', out, depth + 1);
            else if (property.kind != qor::skin::PropertyKind::Object &&
                     property.kind != qor::skin::PropertyKind::Collection)
                out.emplace_back(name, property.kind);
        }
    }
}

// Adds up to seven properties, each chosen at random from the type's leaf properties. The same
// name can be chosen more than once.
void addProperties(qor::FormObject& object, const qor::skin::TypeInfo& type, Bytes& bytes) {
    std::vector<std::pair<QString, qor::skin::PropertyKind>> properties;
    leafProperties(type, QString(), properties);
    // A type with no leaf properties still consumes this one count byte.
    const int count = bytes.next() % 8;
    for (int i = 0; i < count && !properties.empty(); ++i) {
        const auto& [name, kind] = properties[bytes.next() % properties.size()];
        if (std::optional<qor::FormValue> value = valueOf(kind, bytes))
            object.properties.push_back({name, std::move(*value)});
    }
}

// Builds a form tree with a 320x200 TMainForm root carrying random properties. Under it go up to
// eleven children of registered classes, named C0, C1 and so on, each with sometimes one unnamed
// inner child.
qor::FormObject skinFrom(Bytes& bytes) {
    std::vector<const qor::skin::ClassInfo*> registered;
    for (const qor::skin::ClassInfo& info : qor::skin::classes())
        if (info.registered)
            registered.push_back(&info);
    qor::FormObject root;
    root.className = QStringLiteral("TMainForm");
    root.name = QStringLiteral("MainForm");
    root.properties.push_back({QStringLiteral("ClientWidth"), qor::FormValue::integer(320)});
    root.properties.push_back({QStringLiteral("ClientHeight"), qor::FormValue::integer(200)});
    addProperties(root, qor::skin::rootClass().type, bytes);
    const int children = bytes.next() % 12;
    // The loop stops when the bytes run out. Otherwise every later next() would return 0 and pile
    // up children of the first registered class.
    for (int i = 0; i < children && !bytes.empty(); ++i) {
        const qor::skin::ClassInfo& info = *registered[bytes.next() % registered.size()];
        qor::FormObject child;
        child.className = QLatin1StringView(info.name);
        child.name = QStringLiteral("C%1").arg(i);
        addProperties(child, info.type, bytes);
        // Sometimes one level deeper.
        if (bytes.next() % 4 == 0) {
            const qor::skin::ClassInfo& innerInfo = *registered[bytes.next() % registered.size()];
            // The inner object is given no name.
            qor::FormObject inner;
            inner.className = QLatin1StringView(innerInfo.name);
            addProperties(inner, innerInfo.type, bytes);
            child.children.push_back(std::move(inner));
        }
        root.children.push_back(std::move(child));
    }
    return root;
}

// What the application object and the flows do to a window.
void drive(qor::TuClientApp& app, qor::TMainForm& form) {
    // Runs the calls the application and the flows make on a live window, one after another,
    // against whatever skin was bound. Captions use non-ASCII text.
    app.Print(qor::mtError, QStringLiteral("状态"));
    app.EnableLoginButtons(true);
    // The list is toggled twice, so both directions run.
    app.ToggleResolutionList();
    app.ToggleResolutionList();
    form.setResolutionItems({QStringLiteral("1280x800"), QStringLiteral("800x600")}, 1);
    form.selectResolutionText(QStringLiteral("800x600"));
    form.setDownloadLevelItems({QStringLiteral("高速")}, 7);
    form.setAccountItems({QStringLiteral("a")});
    form.setAccountComboboxText(QStringLiteral("b"), qor::IAccountView::TextLook::Typed);
    form.setProgressMaximum(qor::IProgressView::Bar::All, 3);
    form.advanceProgress(qor::IProgressView::Bar::All);
    form.fillProgress(qor::IProgressView::Bar::Current);
    form.setPhoneButtonCaption(QStringLiteral("60"));
    form.setClientSwitchVisible(true);
    form.showBrowserPages();
    for (int i = 0; i < form.urlButtonAddresses().size(); ++i)
        form.setUrlButtonEnabled(i, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process and never deleted, so every run shares it. The platform variable is
    // set before the constructor, which is where Qt reads it.
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "skin_window_fuzz";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;

    Bytes bytes(data, size);
    QByteArray block;
    // The first byte picks the mode. 0 uses the rest as the skin block itself, 1 uses it as a
    // component stream, and 2 builds a skin from it.
    switch (bytes.next() % 3) {
    case 0:
        block = bytes.take(size);
        break;
    case 1: {
        QByteArray stream = bytes.take(size);
        // The "TPF0" signature is put in front only when the stream does not already start with
        // it.
        block = qor::encodeSkinBlock(stream.startsWith("TPF0") ? stream : "TPF0" + stream);
        break;
    }
    default: {
        const qor::Result<QByteArray> stream = qor::writeForm(skinFrom(bytes));
        if (!stream)
            return 0;
        // Cut short, or whole.
        const std::uint8_t cut = bytes.next();
        // A cut byte below 128 keeps the whole stream. Otherwise the cut keeps size * (cut - 128)
        // / 128 bytes: a cut of 192 on 1000 bytes keeps 500, and a cut of 128 keeps nothing.
        const qsizetype keep = cut < 128 ? stream->size() : stream->size() * (cut - 128) / 128;
        block = qor::encodeSkinBlock(stream->left(keep));
        break;
    }
    }

    qor::LauncherState state;
    state.windowTitle = QStringLiteral("fuzz");
    state.config.skinBlock = block;
    // The input size sets the cocos mode and the colour depth. For example, a size of 10 gives
    // non-cocos mode and 16 bits per pixel.
    state.directory.cocosClientMode = size % 2;
    SilentDialogs dialogs;
    qor::TuClientApp app(state, dialogs);
    qor::TSplashForm_Login_Qorvan splash(state.windowTitle);
    auto* form = new qor::TMainForm(state, dialogs, &splash);
    splash.setMainForm(form);
    form->setDisplayBitsPerPixel(size % 5 ? 32 : 16);
    form->FormCreate(&app);
    drive(app, *form);
    (void)qor::composeLauncherWindow(splash, *form);
    return 0;
}
