/*
 * Maps the class names a skin may use to factories for the launcher's control classes. A fixed
 * table pairs each name with an instance of one template that constructs that class on a given
 * parent. createControl scans the table for a name, and registeredControlClasses lists the names
 * in table order.
 */
#include "skin/control_registry.h"

#include "controls/tu_combobox.h"
#include "controls/tu_custom_form.h"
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

namespace qor {

namespace {

// One table row: the name as a skin writes it and the function that builds that class.
struct Registration {
    const char* name;
    QWidget* (*create)(QWidget* parent);
};

// There is one instance per registered class, so every row's factory has the same plain function
// signature whatever the control's constructor looks like.
template <typename Control>
QWidget* make(QWidget* parent) {
    return new Control(parent);
}

// Order matters only for registeredControlClasses. Lookup takes the first row whose name matches,
// and each name here appears once.
constexpr Registration kRegistrations[] = {
    {"TuXnCombobox", &make<TuXnCombobox>},
    {"TuImageButton", &make<TuImageButton>},
    {"TuURLButton", &make<TuURLButton>},
    {"TuStartBtton", &make<TuStartBtton>},
    {"TuMinimizeButton", &make<TuMinimizeButton>},
    {"TuCloseButton", &make<TuCloseButton>},
    {"TuConfigButton", &make<TuConfigButton>},
    {"TuRegisterButton", &make<TuRegisterButton>},
    {"TuChangePassButton", &make<TuChangePassButton>},
    {"TuGetBackPassButton", &make<TuGetBackPassButton>},
    {"TuWebBrowser", &make<TuWebBrowser>},
    {"TuCurProgressBar", &make<TuCurProgressBar>},
    {"TuAllProgressBar", &make<TuAllProgressBar>},
    {"TuLable", &make<TuLable>},
    {"TuInfLable", &make<TuInfLable>},
    {"TuImage", &make<TuImage>},
    {"TuTreeView", &make<TuTreeView>},
    {"TuServerCombobox", &make<TuServerCombobox>},
    {"TuResolutionCombobox", &make<TuResolutionCombobox>},
    {"TuResolutionButton", &make<TuResolutionButton>},
    {"TuRepairButton", &make<TuRepairButton>},
    {"TuMemoryPwCheckBox", &make<TuMemoryPwCheckBox>},
    {"TuDwonDropButton", &make<TuDwonDropButton>},
    {"TuCombobox", &make<TuCombobox>},
    {"TuForm", &make<TuForm>},
    {"TuIDEdit", &make<TuIDEdit>},
    {"TuPWEdit", &make<TuPWEdit>},
    {"TuPhoneBtn", &make<TuPhoneBtn>},
    {"TuPhoneRepairButton", &make<TuPhoneRepairButton>},
    {"TuSwitch", &make<TuSwitch>},
    {"TuPcSwitch", &make<TuPcSwitch>},
};

} // namespace

// A linear scan with case folded, so "tuimage" finds the TuImage row. An unknown name gives
// nullptr and builds nothing.
QWidget* createControl(QStringView className, QWidget* parent) {
    for (const Registration& registration : kRegistrations)
        if (className.compare(QLatin1StringView(registration.name), Qt::CaseInsensitive) == 0)
            return registration.create(parent);
    return nullptr;
}

QStringList registeredControlClasses() {
    QStringList names;
    for (const Registration& registration : kRegistrations)
        names.append(QLatin1StringView(registration.name));
    return names;
}

} // namespace qor
