/*
 * Turns a parsed form object tree into widgets. The root's properties go onto an existing form,
 * and each child object becomes a registered control on its parent, recursively in stream order.
 * apply maps the common properties itself and hands the rest to the control's setSkinProperty.
 * Once a parent's children are built, alignChildren lays out those that named an Align value.
 * Created controls and refused items are gathered in one BuiltSkin.
 */
#include "skin/skin_builder.h"

#include "controls/skin_control.h"
#include "controls/tu_custom_form.h"
#include "skin/control_registry.h"
#include "skin/skin_values.h"

#include <QWidget>

namespace qor {

namespace {

// Values are clamped to this magnitude before narrowing to int, so a huge 64-bit skin value cannot
// overflow the cast: 100000 becomes 16384.
constexpr qint64 kMaxCoordinate = 16384;

int coordinate(const FormValue& value) {
    return static_cast<int>(std::clamp<qint64>(value.toInteger(), -kMaxCoordinate, kMaxCoordinate));
}

enum class Align { None, Top, Bottom, Left, Right, Client };

Align alignOf(const FormValue& value) {
    static constexpr std::pair<QStringView, Align> kAligns[] = {
        {u"alTop", Align::Top},     {u"alBottom", Align::Bottom}, {u"alLeft", Align::Left},
        {u"alRight", Align::Right}, {u"alClient", Align::Client},
    };
    for (const auto& [ident, align] : kAligns)
        if (skin::identValue(value).compare(ident, Qt::CaseInsensitive) == 0)
            return align;
    return Align::None;
}

// Properties the window side takes from elsewhere or that mean nothing here.
bool ignored(const QString& name) {
    // Left and Top are listed because, for the root, they reach this check and are dropped
    // silently; for children they are handled earlier in apply.
    static constexpr QStringView kIgnored[] = {
        u"ExplicitLeft",
        u"ExplicitTop",
        u"ExplicitWidth",
        u"ExplicitHeight",
        u"AlignWithMargins",
        u"Anchors",
        u"CustomHint",
        u"HelpContext",
        u"HelpKeyword",
        u"HelpType",
        u"ParentCustomHint",
        u"ParentFont",
        u"ParentShowHint",
        u"DesignSize",
        u"TabStop",
        u"Position",
        u"OldCreateOrder",
        u"TextHeight",
        u"DoubleBuffered",
        u"FormStyle",
        u"WindowState",
        u"BorderIcons",
        u"PixelsPerInch",
        u"Left",
        u"Top",
    };
    // Every event handler (On...) and all Margins. and Constraints. sub-properties are dropped by
    // prefix rather than by name.
    if (name.startsWith(u"On") || name.startsWith(u"Margins.") || name.startsWith(u"Constraints."))
        return true;
    for (QStringView ignoredName : kIgnored)
        if (name == ignoredName)
            return true;
    return false;
}

// Holds the result being collected and the control cap. build moves the result out, so each
// Builder serves a single build.
class Builder {
public:
    Builder(TuForm& form, int maxControls) : form_(form), maxControls_(maxControls) {}

    BuiltSkin build(const FormObject& root) {
        apply(form_, root, true);
        buildChildren(form_, root);
        return std::move(result_);
    }

private:
    void buildChildren(QWidget& parent, const FormObject& object) {
        QList<std::pair<QWidget*, Align>> aligned;
        for (const FormObject& child : object.children) {
            // The cap counts created controls only, not the root form. On reaching it, the rest of
            // this level is abandoned with one line, and each enclosing level then stops at its
            // next child, if any, logging its own line.
            if (result_.components.size() >= maxControls_) {
                result_.skipped.append(
                    QStringLiteral("%1: more than %2 controls").arg(child.name).arg(maxControls_));
                return;
            }
            // An unregistered class skips the child and, by the continue, its whole subtree, since
            // buildChildren is never called for it.
            QWidget* control = createControl(child.className, &parent);
            if (!control) {
                result_.skipped.append(QStringLiteral("%1: class %2 is not registered")
                                           .arg(child.name, child.className));
                continue;
            }
            control->setObjectName(child.name);
            result_.components.append(control);
            const Align align = apply(*control, child, false);
            if (align != Align::None)
                aligned.append({control, align});
            buildChildren(*control, child);
        }
        alignChildren(parent, aligned);
    }

    // Sets the object's properties on the widget; returns its alignment.
    Align apply(QWidget& widget, const FormObject& object, bool isRoot) {
        // This is null for widgets that are not skin controls. Then only the generic properties
        // apply, and everything else is reported as not applied.
        auto* control = dynamic_cast<SkinControl*>(&widget);
        // Geometry and visibility are gathered across all properties and set once at the end, so
        // Left, Top, Width and Height may come in any order.
        QRect bounds = widget.geometry();
        std::optional<bool> visible;
        Align align = Align::None;
        skin::FontSpec font{widget.font(), widget.palette().color(QPalette::WindowText)};
        bool fontSet = false;
        for (const FormProperty& property : object.properties) {
            const QString& name = property.name;
            const FormValue& value = property.value;
            if (!isRoot && name == u"Left") {
                bounds.moveLeft(coordinate(value));
            } else if (!isRoot && name == u"Top") {
                bounds.moveTop(coordinate(value));
            } else if (name == u"Width") {
                bounds.setWidth(std::max(0, coordinate(value)));
            } else if (name == u"Height") {
                bounds.setHeight(std::max(0, coordinate(value)));
            } else if (name == u"Visible") {
                visible = value.toBool();
            } else if (name == u"Enabled") {
                widget.setEnabled(value.toBool());
            } else if (name == u"Tag" && control) {
                control->SetTag(static_cast<qint32>(value.toInteger()));
            } else if (name == u"Hint" && control) {
                control->SetHint(value.toString());
            } else if (name == u"ShowHint" && control) {
                // Reads the Hint set so far, so a Hint that comes after ShowHint in the stream
                // never reaches the tooltip.
                widget.setToolTip(value.toBool() ? control->Hint() : QString());
            } else if (name == u"Cursor") {
                if (const std::optional<Qt::CursorShape> shape = skin::cursorValue(value))
                    widget.setCursor(*shape);
            } else if (name == u"Align") {
                align = alignOf(value);
            } else if (name == u"TabOrder") {
                // Controls take the focus in creation order, which is the skin's order.
            } else if (name.startsWith(u"Font.")) {
                // sliced(5) drops the "Font." prefix. An unknown font member is not logged,
                // because this branch never reaches the skipped list. fontSet stays true once any
                // member has been taken.
                fontSet = font.apply(QStringView(name).sliced(5), value) || fontSet;
            } else if (ignored(name)) {
            } else if (!control || !control->setSkinProperty(name, value)) {
                result_.skipped.append(
                    QStringLiteral("%1: %2 is not applied")
                        .arg(object.name.isEmpty() ? object.className : object.name, name));
            }
            // A size property may have resized the widget (ClientWidth of the form).
            if (name == u"ClientWidth" || name == u"ClientHeight")
                bounds.setSize(widget.size());
        }
        // The root keeps its position, since its Left and Top were dropped above. It is only
        // resized, capped at kMaxFormExtent on each side.
        if (isRoot)
            widget.resize(std::min(bounds.width(), kMaxFormExtent),
                          std::min(bounds.height(), kMaxFormExtent));
        else
            widget.setGeometry(bounds);
        if (fontSet)
            widget.setFont(font.font);
        if (font.colorSet) {
            // The font colour, whichever role the control draws its text in.
            QPalette palette = widget.palette();
            for (QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(role, font.color);
            widget.setPalette(palette);
        }
        // Visibility is set last and only for children. The root form's Visible is recorded but
        // never applied.
        if (visible && !isRoot)
            widget.setHidden(!*visible);
        // Loaded runs once, after every property of the object is set and before the object's own
        // children are built.
        if (control)
            control->Loaded();
        return align;
    }

    // Aligned controls fill the parent's edges in order, then the rest (alClient).
    static void alignChildren(QWidget& parent, const QList<std::pair<QWidget*, Align>>& aligned) {
        // Each placed control takes a strip off this free rectangle. Example: in a 200x100 parent,
        // a Top child 30 high gets (0,0,200,30) and free starts at y 30. A Bottom child 20 high
        // then gets y 99+1-20 = 80, and free ends at 79.
        QRect free = parent.rect();
        // All Top controls are placed before any Bottom, and so on, whatever their order in the
        // skin. Within one alignment, stream order decides.
        for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
            for (const auto& [widget, align] : aligned) {
                if (align != pass)
                    continue;
                // The kept size is capped by the free area, so a control that no longer fits gets
                // zero extent instead of reaching past the parent.
                const int w = std::min(widget->width(), free.width());
                const int h = std::min(widget->height(), free.height());
                switch (align) {
                case Align::Top:
                    widget->setGeometry(free.left(), free.top(), free.width(), h);
                    free.setTop(free.top() + h);
                    break;
                case Align::Bottom:
                    widget->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
                    free.setBottom(free.bottom() - h);
                    break;
                case Align::Left:
                    widget->setGeometry(free.left(), free.top(), w, free.height());
                    free.setLeft(free.left() + w);
                    break;
                case Align::Right:
                    widget->setGeometry(free.right() + 1 - w, free.top(), w, free.height());
                    free.setRight(free.right() - w);
                    break;
                // Client controls do not shrink free, so each one fills the same remaining area.
                case Align::Client:
                    widget->setGeometry(free);
                    break;
                case Align::None:
                    break;
                }
            }
        }
    }

    TuForm& form_;
    int maxControls_;
    BuiltSkin result_;
};

} // namespace

BuiltSkin buildSkin(TuForm& form, const FormObject& root, int maxControls) {
    return Builder(form, maxControls).build(root);
}

} // namespace qor
