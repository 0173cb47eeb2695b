#include "qor/ui/DialogToolTips.h"

#include "mfcutil/widgets/ToolTip.h"
#include "mfcutil/widgets/TrackingToolTip.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"

namespace ui = platform::ui;

void enableControlToolTips(ui::WindowHandle dialog, mfcutil::widgets::ToolTip& toolTip) {
    ui::CWnd* owner = ui::CWnd::FromHandle(dialog);
    if (owner == nullptr || (toolTip.m_hWnd == nullptr && !toolTip.Create(owner))) {
        return;
    }
    configureToolTip(toolTip.m_hWnd);
    for (ui::WindowHandle child = ui::getWindow(dialog, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        if (child == toolTip.m_hWnd) {
            continue;
        }
        ui::ToolInfo tool;
        tool.flags = ui::TTF_IDISHWND | ui::TTF_SUBCLASS;
        tool.window = dialog;
        tool.id = reinterpret_cast<uintptr_t>(child);
        tool.text = ui::LPSTR_TEXTCALLBACKW;
        ui::sendMessage(toolTip.m_hWnd, ui::TTM_ADDTOOLW, 0, reinterpret_cast<ui::LParam>(&tool));
    }
    toolTip.Activate(true);
}

int32_t toolTipControlId(const ui::NotifyHeader* header) {
    const auto* request = reinterpret_cast<const ui::NotifyToolTipText*>(header);
    if ((request->flags & ui::TTF_IDISHWND) != 0) {
        return static_cast<int32_t>(ui::getDlgCtrlId(reinterpret_cast<ui::WindowHandle>(header->idFrom)));
    }
    return static_cast<int32_t>(header->idFrom);
}

bool answerToolTip(ui::NotifyHeader* header, const std::optional<std::u16string>& text) {
    if (!text) {
        return false;
    }
    auto* request = reinterpret_cast<ui::NotifyToolTipText*>(header);
    request->text = const_cast<char16_t*>(mfcutil::widgets::toolTipTextBuffer(*text));
    return true;
}

bool toolTipsWanted() { return Options::options().get(&Options::Values::showToolTips); }
