#pragma once
// The rules a dialog template must keep for the code that binds it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct DialogTemplate;

// A control a dialog class binds: its id and the run-time class of the object.
struct TemplateBinding {
    int32_t id = 0;
    std::string className;
};

// What breaks the rules, one text each naming the template and line; empty
// when all hold:
// - ids other than -1 are unique;
// - every bound id is a control of the template;
// - a label with a mnemonic ("&Name:") stands just before the control it
//   names (not another label);
// - an up-down control stands just after an edit, which stands just after
//   its label;
// - the first radio button of a run starts a group (WS_GROUP), and so does
//   the control after the run;
// - no combo box bound to one of `sortedIntClasses` sorts (CBS_SORT).
std::vector<std::string> checkDialogTemplate(const DialogTemplate& dialog,
                                             std::span<const TemplateBinding> bindings = {},
                                             std::span<const std::string_view> sortedIntClasses = {});

}  // namespace platform::ui
