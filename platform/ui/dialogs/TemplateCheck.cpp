#include "platform/ui/dialogs/TemplateCheck.h"

#include <algorithm>
#include <set>

#include "platform/ui/core/Constants.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace platform::ui {

namespace {

std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

bool isRadio(const DialogControlTemplate& control) {
    const uint32_t kind = control.style & BS_TYPEMASK;
    return control.className == u"Button" && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

}  // namespace

std::vector<std::string> checkDialogTemplate(const DialogTemplate& dialog,
                                             std::span<const TemplateBinding> bindings,
                                             std::span<const std::string_view> sortedIntClasses) {
    std::vector<std::string> faults;
    const std::string where =
        dialog.source + " (" + (dialog.name.empty() ? std::to_string(dialog.id) : narrow(dialog.name)) + ")";
    auto fault = [&](const DialogControlTemplate* control, const std::string& what) {
        faults.push_back(where + (control != nullptr ? ":" + std::to_string(control->line) : "") + ": " +
                         what);
    };
    const auto& controls = dialog.controls;

    std::set<int32_t> seen;
    for (const DialogControlTemplate& control : controls) {
        if (control.id != IDC_STATIC && !seen.insert(control.id).second) {
            fault(&control, "id " + std::to_string(control.id) + " is used twice");
        }
    }
    for (const TemplateBinding& binding : bindings) {
        const DialogControlTemplate* control = dialog.findControl(binding.id);
        if (control == nullptr) {
            fault(nullptr,
                  binding.className + " binds id " + std::to_string(binding.id) + ", which is not there");
            continue;
        }
        const bool sortedInt = std::find(sortedIntClasses.begin(), sortedIntClasses.end(),
                                         binding.className) != sortedIntClasses.end();
        if (sortedInt && control->className == u"ComboBox" && (control->style & CBS_SORT) != 0) {
            fault(control, "combo box " + std::to_string(binding.id) + " sorts, but " + binding.className +
                               " keeps its own order");
        }
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        const DialogControlTemplate& control = controls[i];
        const DialogControlTemplate* next = i + 1 < controls.size() ? &controls[i + 1] : nullptr;
        const DialogControlTemplate* previous = i > 0 ? &controls[i - 1] : nullptr;
        if (control.className == u"Static" && mnemonicOf(control.text) != 0 &&
            (next == nullptr || next->className == u"Static")) {
            fault(&control, "label \"" + narrow(control.text) + "\" is not just before the control it names");
        }
        if (control.className == u"msctls_updown32") {
            const DialogControlTemplate* label = i > 1 ? &controls[i - 2] : nullptr;
            if (previous == nullptr || previous->className != u"Edit") {
                fault(&control, "up-down " + std::to_string(control.id) + " does not follow an edit");
            } else if (label == nullptr || label->className != u"Static") {
                fault(&control,
                      "the edit before up-down " + std::to_string(control.id) + " has no label before it");
            }
        }
        if (isRadio(control) && (previous == nullptr || !isRadio(*previous)) &&
            (control.style & WS_GROUP) == 0) {
            fault(&control,
                  "radio button " + std::to_string(control.id) + " starts a group without WS_GROUP");
        }
        if (isRadio(control) && next != nullptr && !isRadio(*next) && (next->style & WS_GROUP) == 0) {
            fault(next, "the control after the radio group of " + std::to_string(control.id) +
                            " does not start a group (WS_GROUP)");
        }
    }
    return faults;
}

}  // namespace platform::ui
