#pragma once
// Shared by the control procedures (not for users of the window system): a
// control keeps its model in an object whose pointer sits in the first extra
// bytes of its window, made at WM_NCCREATE and freed at WM_NCDESTROY.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui::detail {

inline constexpr int32_t kStateExtra = static_cast<int32_t>(sizeof(intptr_t));

intptr_t controlStateSlot(WindowHandle window);
void setControlStateSlot(WindowHandle window, intptr_t value);

// The control's model, made on first use so that a control answers even
// before WM_NCCREATE reached it.
template <typename State>
State& controlState(WindowHandle window) {
    auto* state = reinterpret_cast<State*>(controlStateSlot(window));
    if (state == nullptr) {
        state = new State();
        setControlStateSlot(window, reinterpret_cast<intptr_t>(state));
    }
    return *state;
}

template <typename State>
void dropControlState(WindowHandle window) {
    delete reinterpret_cast<State*>(controlStateSlot(window));
    setControlStateSlot(window, 0);
}

// WM_COMMAND with the control's id and the code, to its parent.
void notifyParent(WindowHandle window, uint16_t code);
// WM_NOTIFY to the parent; `header` is filled in with the control's handle and id.
LResult notifyParent(WindowHandle window, uint32_t code, NotifyHeader& header);

LResult editProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// The edit's model in the first slot, the characters' formats in the second.
LResult richEditProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// A rich edit's text as runs of one format each: the CFE_* effects, and the
// colour (0x00BBGGRR) unless CFE_AUTOCOLOR is among them.
struct RichRun {
    std::u16string text;
    uint32_t effects = 0;
    uint32_t color = 0;
};
std::vector<RichRun> richEditRuns(WindowHandle window);
LResult comboBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// A dropped combo box's list (COMBOLBOX_CLASS): its first extra slot holds the
// combo box. The entry at a client y of the list (-1 for none), and the first
// entry it shows.
LResult comboListProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
int32_t comboListRow(WindowHandle combo, WindowHandle list, int32_t y);
int32_t comboListTop(WindowHandle combo, WindowHandle list);
LResult listBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult upDownProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult progressProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult trackBarProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult tabControlProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult treeViewProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult listViewProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult headerProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult toolTipProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult toolBarProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult browserProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

}  // namespace platform::ui::detail
