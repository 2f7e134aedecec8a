/*
 * Holds the skin schema as constexpr tables: each nested type and each class lists its published
 * properties as a span of groups, and classes share common groups by listing the same arrays.
 * Lookups compare names without regard to case, search a type's groups in the listed order and
 * return the first match, so the table's spelling becomes the canonical one. resolveProperty walks
 * a dotted path through Object properties into nested types, and acceptsValue checks a read value
 * against the kind the path ends at. isPictureProperty combines both for one skin object. Returned
 * pointers point into these static tables or are null.
 */
#include "form/skin_schema.h"

#include "form/picture_data.h"

namespace qor::skin {

namespace {

using K = PropertyKind;

// Nested object types.

constexpr PropertyInfo kFontProps[] = {
    {"Charset", K::IntegerOrIdent}, {"Color", K::IntegerOrIdent},
    {"Height", K::Integer},         {"Name", K::Text},
    {"Orientation", K::Integer},    {"Pitch", K::Enum},
    {"Size", K::Integer},           {"Style", K::Set},
    {"Quality", K::Enum},
};
// A type with one group keeps all its members in that group; findIn searches it in table order.
constexpr PropertyGroup kFontGroups[] = {kFontProps};
constexpr TypeInfo kFont{"TFont", kFontGroups};

// The picture type's only member has kind Picture, so a path such as "Picture.Data" on an image
// button resolves to a Picture property, and its value must decode as picture data.
constexpr PropertyInfo kPictureProps[] = {{"Data", K::Picture}};
constexpr PropertyGroup kPictureGroups[] = {kPictureProps};
constexpr TypeInfo kPicture{"TPicture", kPictureGroups};

constexpr PropertyInfo kMarginsProps[] = {
    {"Left", K::Integer}, {"Top", K::Integer}, {"Right", K::Integer}, {"Bottom", K::Integer}};
constexpr PropertyGroup kMarginsGroups[] = {kMarginsProps};
// Reached from every control as "Margins.Left" and the like, since Margins is an Object property
// of kControl.
constexpr TypeInfo kMargins{"TMargins", kMarginsGroups};

constexpr PropertyInfo kConstraintsProps[] = {{"MaxHeight", K::Integer},
                                              {"MaxWidth", K::Integer},
                                              {"MinHeight", K::Integer},
                                              {"MinWidth", K::Integer}};
constexpr PropertyGroup kConstraintsGroups[] = {kConstraintsProps};
// Reached from every control through its Constraints object, e.g. "Constraints.MinWidth".
constexpr TypeInfo kConstraints{"TSizeConstraints", kConstraintsGroups};

constexpr PropertyInfo kStateCaptionsProps[] = {{"CaptionOn", K::Text}, {"CaptionOff", K::Text}};
constexpr PropertyGroup kStateCaptionsGroups[] = {kStateCaptionsProps};
constexpr TypeInfo kStateCaptions{"TToggleSwitchStateCaptions", kStateCaptionsGroups};

// The progress bars' colour set: its members are the bar's own business.
constexpr TypeInfo kProgressColors{"TW7ProgressBarColors", {}, true};

// The item type of the form's EmbeddedFiles collection: filtering a collection checks each item's
// properties against these four.
constexpr PropertyInfo kEmbeddedFileProps[] = {
    {"Path", K::Text}, {"FileName", K::Text}, {"ZLib", K::Boolean}, {"Replace", K::Boolean}};
constexpr PropertyGroup kEmbeddedFileGroups[] = {kEmbeddedFileProps};
constexpr TypeInfo kEmbeddedFileItem{"TEmbeddedFileItem", kEmbeddedFileGroups};

// Property groups of the platform bases.

// Every control: the component's tag, the control's bounds and what the usual controls publish
// besides, and the bounds the designer keeps beside anchored controls.
constexpr PropertyInfo kControl[] = {
    {"Tag", K::Integer},
    {"Left", K::Integer},
    {"Top", K::Integer},
    {"Width", K::Integer},
    {"Height", K::Integer},
    {"ExplicitLeft", K::Integer},
    {"ExplicitTop", K::Integer},
    {"ExplicitWidth", K::Integer},
    {"ExplicitHeight", K::Integer},
    {"Align", K::Enum},
    {"AlignWithMargins", K::Boolean},
    {"Anchors", K::Set},
    {"Constraints", K::Object, &kConstraints},
    {"Cursor", K::IntegerOrIdent},
    {"CustomHint", K::Enum},
    {"Enabled", K::Boolean},
    {"HelpContext", K::Integer},
    {"HelpKeyword", K::Text},
    {"HelpType", K::Enum},
    {"Hint", K::Text},
    {"Margins", K::Object, &kMargins},
    {"ParentCustomHint", K::Boolean},
    {"ParentFont", K::Boolean},
    {"ParentShowHint", K::Boolean},
    {"ShowHint", K::Boolean},
    {"Visible", K::Boolean},
};

// Controls with a window of their own.
constexpr PropertyInfo kWindowed[] = {
    {"DesignSize", K::List}, {"TabOrder", K::Integer}, {"TabStop", K::Boolean}};

// Window-level members shared by TuForm and the unregistered TuCustomForm; a form's Color and Font
// resolve here.
constexpr PropertyInfo kForm[] = {
    {"ClientWidth", K::Integer},  {"ClientHeight", K::Integer},   {"Caption", K::Text},
    {"Color", K::IntegerOrIdent}, {"Font", K::Object, &kFont},    {"BorderStyle", K::Enum},
    {"BorderIcons", K::Set},      {"Position", K::Enum},          {"OldCreateOrder", K::Boolean},
    {"TextHeight", K::Integer},   {"DoubleBuffered", K::Boolean}, {"FormStyle", K::Enum},
    {"WindowState", K::Enum},     {"OnCreate", K::Event},         {"OnShow", K::Event},
    {"OnDestroy", K::Event},
};

// Own published properties of the launcher classes.

constexpr PropertyInfo kCustomFormOwn[] = {{"EmbeddedFiles", K::Collection, &kEmbeddedFileItem},
                                           {"OnWindowPosChanged", K::Event}};
// TuForm's own members, listed after the TuCustomForm groups in kFormGroups.
constexpr PropertyInfo kFormOwn[] = {
    {"PixelsPerInch", K::Integer},
    {"AlphaBlend", K::Boolean},
    {"AlphaBlendValue", K::Integer},
    {"TransparentColor", K::Boolean},
    {"TransparentColorValue", K::IntegerOrIdent},
    {"OnMouseDown", K::Event},
    {"OnClose", K::Event},
};
// Four picture slots, each an Object, so only their "Data" member can carry a value, e.g.
// "PictureHot.Data".
constexpr PropertyInfo kImageButtonOwn[] = {
    {"Picture", K::Object, &kPicture},
    {"PictureHot", K::Object, &kPicture},
    {"PictureDown", K::Object, &kPicture},
    {"PictureDisabled", K::Object, &kPicture},
};
// kUrlButtonGroups and kStartButtonGroups each add one of these two lists to the image-button
// groups, so those classes publish every image-button property plus their own.
constexpr PropertyInfo kUrlButtonOwn[] = {{"URL", K::Text}, {"URLKind", K::Enum}};
constexpr PropertyInfo kClickOwn[] = {{"OnClick", K::Event}};
// ControlData takes any Binary value, without the decoding check that Picture properties get.
constexpr PropertyInfo kWebBrowserOwn[] = {
    {"OpenUrl", K::Text},
    {"Silent", K::Boolean},
    {"RegisterAsBrowser", K::Boolean},
    {"RegisterAsDropTarget", K::Boolean},
    {"Offline", K::Boolean},
    {"ControlData", K::Binary},
};
// Colors points at the open colour-set type, so any dotted member under it, such as "Colors.X", is
// kept with kind Any.
constexpr PropertyInfo kProgressBarOwn[] = {
    {"BackgroundColor", K::IntegerOrIdent},
    {"Transparent", K::Boolean},
    {"Style", K::Enum},
    {"Colors", K::Object, &kProgressColors},
};
constexpr PropertyInfo kLabelOwn[] = {{"Caption", K::Text}, {"Font", K::Object, &kFont}};
// Matching ignores case but respelling takes the table's spelling, so a skin's "Checked" becomes
// "checked".
constexpr PropertyInfo kCheckBoxOwn[] = {{"Caption", K::Text},
                                         {"checked", K::Boolean},
                                         {"Color", K::IntegerOrIdent},
                                         {"Font", K::Object, &kFont}};
// The platform image publishes its picture and layout.
constexpr PropertyInfo kImage[] = {
    {"Picture", K::Object, &kPicture},  {"AutoSize", K::Boolean},     {"Center", K::Boolean},
    {"IncrementalDisplay", K::Boolean}, {"Proportional", K::Boolean}, {"Stretch", K::Boolean},
    {"Transparent", K::Boolean},        {"OnClick", K::Event},        {"OnDblClick", K::Event},
    {"OnMouseDown", K::Event},          {"OnMouseMove", K::Event},    {"OnMouseUp", K::Event},
};
constexpr PropertyInfo kTreeViewOwn[] = {
    {"Color", K::IntegerOrIdent},
    {"Font", K::Object, &kFont},
    {"OnChange", K::Event},
    {"OnChanging", K::Event},
    {"OnAdvancedCustomDrawItem", K::Event},
    {"OnMouseDown", K::Event},
};
// Shared by all three combobox group lists; the picture and account comboboxes stack
// kButtonPictureOwn, and the account combobox also kAccountComboOwn, on top of it.
constexpr PropertyInfo kComboBoxOwn[] = {
    {"BevelInner", K::Enum},      {"BevelKind", K::Enum},      {"BevelOuter", K::Enum},
    {"Color", K::IntegerOrIdent}, {"Font", K::Object, &kFont},
};
constexpr PropertyInfo kButtonPictureOwn[] = {{"ButtonPicture", K::Object, &kPicture}};
constexpr PropertyInfo kAccountComboOwn[] = {
    {"OnEnter", K::Event}, {"OnExit", K::Event}, {"Text", K::Text}};
// Used through kEditGroups by TuIDEdit, TuPWEdit and the unregistered TuEdit.
constexpr PropertyInfo kEditOwn[] = {{"HelpTextFont", K::Object, &kFont},
                                     {"HelpText", K::Text},
                                     {"Font", K::Object, &kFont},
                                     {"Text", K::Text}};
constexpr PropertyInfo kPhoneButtonOwn[] = {{"OnClick", K::Event},
                                            {"Caption", K::Text},
                                            {"Font", K::Object, &kFont},
                                            {"OnMouseDown", K::Event}};
// Used by both TuSwitch and TuPcSwitch. StateCaptions is a nested object, so the captions are set
// as "StateCaptions.CaptionOn" and "StateCaptions.CaptionOff".
constexpr PropertyInfo kSwitchOwn[] = {
    {"State", K::Enum},
    {"StateCaptions", K::Object, &kStateCaptions},
    {"Font", K::Object, &kFont},
    {"SwitchHeight", K::Integer},
    {"SwitchWidth", K::Integer},
    {"ThumbWidth", K::Integer},
    {"ThumbColor", K::IntegerOrIdent},
    {"FrameColor", K::IntegerOrIdent},
    {"Color", K::IntegerOrIdent},
    {"OnClick", K::Event},
};

// Each class's groups are searched front to back and the first name match wins.
constexpr PropertyGroup kCustomFormGroups[] = {kControl, kForm, kCustomFormOwn};
constexpr PropertyGroup kFormGroups[] = {kControl, kForm, kCustomFormOwn, kFormOwn};
// Every plain image-button class shares this list and so publishes the same properties.
constexpr PropertyGroup kImageButtonGroups[] = {kControl, kImageButtonOwn};
constexpr PropertyGroup kUrlButtonGroups[] = {kControl, kImageButtonOwn, kUrlButtonOwn};
constexpr PropertyGroup kStartButtonGroups[] = {kControl, kImageButtonOwn, kClickOwn};
// Only the web browser, check box, tree view, comboboxes, edits, phone button and switches add
// kWindowed. Image buttons, progress bars, labels, images and forms do not, so a TabOrder on them
// is skipped.
constexpr PropertyGroup kWebBrowserGroups[] = {kControl, kWindowed, kWebBrowserOwn};
constexpr PropertyGroup kProgressBarGroups[] = {kControl, kProgressBarOwn};
constexpr PropertyGroup kLabelGroups[] = {kControl, kLabelOwn};
constexpr PropertyGroup kCheckBoxGroups[] = {kControl, kWindowed, kCheckBoxOwn};
constexpr PropertyGroup kImageGroups[] = {kControl, kImage};
constexpr PropertyGroup kTreeViewGroups[] = {kControl, kWindowed, kTreeViewOwn};
constexpr PropertyGroup kServerComboGroups[] = {kControl, kWindowed, kComboBoxOwn};
constexpr PropertyGroup kPictureComboGroups[] = {kControl, kWindowed, kComboBoxOwn,
                                                 kButtonPictureOwn};
constexpr PropertyGroup kAccountComboGroups[] = {kControl, kWindowed, kComboBoxOwn,
                                                 kButtonPictureOwn, kAccountComboOwn};
constexpr PropertyGroup kEditGroups[] = {kControl, kWindowed, kEditOwn};
constexpr PropertyGroup kPhoneButtonGroups[] = {kControl, kWindowed, kPhoneButtonOwn};
constexpr PropertyGroup kSwitchGroups[] = {kControl, kWindowed, kSwitchOwn};

// Each entry's class name and type name are the same string. Only entries marked registered can be
// returned by findRegisteredClass, and no name appears twice, so order decides no lookup.
constexpr ClassInfo kClasses[] = {
    {"TuXnCombobox", true, {"TuXnCombobox", kPictureComboGroups}},
    {"TuImageButton", true, {"TuImageButton", kImageButtonGroups}},
    {"TuURLButton", true, {"TuURLButton", kUrlButtonGroups}},
    {"TuStartBtton", true, {"TuStartBtton", kStartButtonGroups}},
    {"TuMinimizeButton", true, {"TuMinimizeButton", kImageButtonGroups}},
    {"TuCloseButton", true, {"TuCloseButton", kImageButtonGroups}},
    {"TuConfigButton", true, {"TuConfigButton", kImageButtonGroups}},
    {"TuRegisterButton", true, {"TuRegisterButton", kImageButtonGroups}},
    {"TuChangePassButton", true, {"TuChangePassButton", kImageButtonGroups}},
    {"TuGetBackPassButton", true, {"TuGetBackPassButton", kImageButtonGroups}},
    {"TuWebBrowser", true, {"TuWebBrowser", kWebBrowserGroups}},
    {"TuCurProgressBar", true, {"TuCurProgressBar", kProgressBarGroups}},
    {"TuAllProgressBar", true, {"TuAllProgressBar", kProgressBarGroups}},
    {"TuLable", true, {"TuLable", kLabelGroups}},
    {"TuInfLable", true, {"TuInfLable", kLabelGroups}},
    {"TuImage", true, {"TuImage", kImageGroups}},
    {"TuTreeView", true, {"TuTreeView", kTreeViewGroups}},
    {"TuServerCombobox", true, {"TuServerCombobox", kServerComboGroups}},
    {"TuResolutionCombobox", true, {"TuResolutionCombobox", kPictureComboGroups}},
    {"TuResolutionButton", true, {"TuResolutionButton", kImageButtonGroups}},
    {"TuRepairButton", true, {"TuRepairButton", kImageButtonGroups}},
    {"TuMemoryPwCheckBox", true, {"TuMemoryPwCheckBox", kCheckBoxGroups}},
    {"TuDwonDropButton", true, {"TuDwonDropButton", kImageButtonGroups}},
    {"TuCombobox", true, {"TuCombobox", kAccountComboGroups}},
    {"TuForm", true, {"TuForm", kFormGroups}},
    {"TuIDEdit", true, {"TuIDEdit", kEditGroups}},
    {"TuPWEdit", true, {"TuPWEdit", kEditGroups}},
    {"TuPhoneBtn", true, {"TuPhoneBtn", kPhoneButtonGroups}},
    {"TuPhoneRepairButton", true, {"TuPhoneRepairButton", kImageButtonGroups}},
    {"TuSwitch", true, {"TuSwitch", kSwitchGroups}},
    {"TuPcSwitch", true, {"TuPcSwitch", kSwitchGroups}},
    // Bases that publish properties but cannot be named by a skin.
    {"TuEdit", false, {"TuEdit", kEditGroups}},
    {"TuCustomForm", false, {"TuCustomForm", kCustomFormGroups}},
};

// Linear search over every group of the type in order, returning the first entry whose name equals
// the part, ignoring case. An open type without groups, such as the progress bars' colour set,
// never matches, which lets resolveProperty fall through to Any.
const PropertyInfo* findIn(const TypeInfo& type, QStringView name) {
    for (const PropertyGroup& group : type.groups)
        for (const PropertyInfo& property : group)
            if (name.compare(QLatin1StringView(property.name), Qt::CaseInsensitive) == 0)
                return &property;
    return nullptr;
}

} // namespace

// The whole table, including the two unregistered bases.
std::span<const ClassInfo> classes() {
    return kClasses;
}

// Unregistered entries are passed over even when the name matches, so "TuEdit" or "TuCustomForm"
// in a skin yields null and the object is dropped.
const ClassInfo* findRegisteredClass(QStringView name) {
    for (const ClassInfo& info : kClasses)
        if (info.registered && name.compare(QLatin1StringView(info.name), Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

// TuForm is a registered entry of kClasses, so the lookup does not return null and the dereference
// holds.
const ClassInfo& rootClass() {
    return *findRegisteredClass(u"TuForm");
}

// Walks the path one part at a time, e.g. "font.name" on TuLable: "font" matches the Object
// property Font, the walk moves into kFont, and "name" ends at Text, giving kind Text and the name
// "Font.Name".
std::optional<ResolvedProperty> resolveProperty(const TypeInfo& type, QStringView path) {
    const TypeInfo* current = &type;
    QString canonical;
    // Each pass takes one part starting at start and either returns or moves start past the next
    // dot, so the loop ends.
    for (qsizetype start = 0;;) {
        const qsizetype dot = path.indexOf(u'.', start);
        const QStringView part = path.sliced(start, (dot < 0 ? path.size() : dot) - start);
        // The separator is added before the lookup, so when an open type takes the rest of the
        // path the prefix already ends in a dot: "colors.Foo.Bar" on a progress bar gives
        // "Colors.Foo.Bar", with the remainder kept as written.
        if (!canonical.isEmpty())
            canonical += u'.';
        const PropertyInfo* property = findIn(*current, part);
        if (!property) {
            // A closed type rejects an unknown name. An empty part, as in "Colors." or
            // "Font..Name", is rejected even in an open type.
            if (!current->open || part.isEmpty())
                return std::nullopt;
            return ResolvedProperty{PropertyKind::Any, nullptr,
                                    canonical + path.sliced(start).toString()};
        }
        canonical += QLatin1StringView(property->name);
        // The last part must carry a value: a path that stops at a nested object such as "Font"
        // fails, because only its members hold values.
        if (dot < 0) {
            if (property->kind == PropertyKind::Object)
                return std::nullopt;
            return ResolvedProperty{property->kind, property->type, canonical};
        }
        // Only Object properties can be stepped into; "Caption.Text" fails because Caption has
        // kind Text.
        if (property->kind != PropertyKind::Object)
            return std::nullopt;
        current = property->type;
        start = dot + 1;
    }
}

// Object is refused because a nested object has no value of its own, and Any, a member of an open
// type, takes anything. Picture needs a Binary value that decodePicture also accepts, so bytes in
// neither picture form are dropped.
bool acceptsValue(PropertyKind kind, const FormValue& value) {
    switch (kind) {
    case PropertyKind::Integer:
        return value.isInteger();
    case PropertyKind::Boolean:
        return value.isBoolean();
    case PropertyKind::Text:
        return value.isString();
    case PropertyKind::Enum:
        return value.type() == FormValueType::Ident;
    case PropertyKind::IntegerOrIdent:
        return value.isInteger() || value.type() == FormValueType::Ident;
    case PropertyKind::Set:
        return value.type() == FormValueType::Set;
    case PropertyKind::Binary:
        return value.type() == FormValueType::Binary;
    case PropertyKind::Picture:
        return value.type() == FormValueType::Binary && decodePicture(value.bytes()).has_value();
    case PropertyKind::Event:
        // An event may be named by a handler identifier or cleared with nil.
        return value.type() == FormValueType::Ident || value.type() == FormValueType::Nil;
    case PropertyKind::List:
        return value.type() == FormValueType::List;
    case PropertyKind::Collection:
        return value.type() == FormValueType::Collection;
    case PropertyKind::Object:
        return false;
    case PropertyKind::Any:
        return true;
    }
    // Reached only for a kind outside the enum.
    return false;
}

// The root is looked up as the main window's class whatever class it names, as applySkinSchema
// does. An unregistered class gives false before any path lookup, e.g. "TuImageButton" with
// "PictureDown.Data" gives true.
bool isPictureProperty(QStringView className, bool isRoot, QStringView path) {
    const ClassInfo* info = isRoot ? &rootClass() : findRegisteredClass(className);
    if (!info)
        return false;
    const std::optional<ResolvedProperty> property = resolveProperty(info->type, path);
    return property && property->kind == PropertyKind::Picture;
}

} // namespace qor::skin
