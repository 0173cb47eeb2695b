#pragma once
// The rules a dialog template must keep for the code that binds it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct DialogTemplate;

struct DialogControlTemplate;

// A push button declared just after an edit and lying inside its right end:
// the edit's embedded button ("..."), which its dialog attaches into the
// edit's margin.
bool isEmbeddedButton(const DialogControlTemplate& edit, const DialogControlTemplate& button);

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
// - no combo box bound to one of `sortedIntClasses` sorts (CBS_SORT);
// - no shown control lies, at its centre, under a shown sibling declared
//   before it (so above it), which would paint over it and take its clicks:
//   a drop-down combo box counts one line high (its list is a window of its
//   own while dropped), a group box paints only its frame and lets the mouse
//   through, an up-down control aligned to its buddy stands beside it, and a
//   push button just after an edit inside its right end is the edit's
//   embedded button, held in its margin.
std::vector<std::string> checkDialogTemplate(const DialogTemplate& dialog,
                                             std::span<const TemplateBinding> bindings = {},
                                             std::span<const std::string_view> sortedIntClasses = {});

}  // namespace platform::ui
