#include "qor/ui/ToolTipDialog.h"

#include <string>

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/TrackingToolTip.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"

namespace ui = platform::ui;

bool ToolTipDialog::getToolTipText(ui::NotifyHeader* request, ui::LResult* result) {
    if (!Options::options().get(&Options::Values::showToolTips)) {
        return false;
    }
    auto* tip = reinterpret_cast<ui::NotifyToolTipText*>(request);
    configureToolTip(request->windowFrom);
    // A tool that is a whole control is known by the control's window.
    const int32_t id =
        (tip->flags & ui::TTF_IDISHWND) != 0
            ? static_cast<int32_t>(ui::getDlgCtrlId(reinterpret_cast<ui::WindowHandle>(request->idFrom)))
            : static_cast<int32_t>(request->idFrom);
    const Message* text = toolTipOf(id);
    if (text == nullptr) {
        return false;
    }
    const std::u16string translated = getMessageText(*text);
    notifyMessageRequested(text->getId());
    tip->text = const_cast<char16_t*>(mfcutil::widgets::toolTipTextBuffer(translated));
    *result = 0;
    return true;
}

void ToolTipDialog::enableToolTips() {
    if (m_hWnd == nullptr || toolTip_.m_hWnd != nullptr || !toolTip_.Create(this, ui::TTS_ALWAYSTIP)) {
        return;
    }
    for (ui::WindowHandle child = ui::getWindow(m_hWnd, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        toolTip_.AddTool(CWnd::FromHandle(child), ui::LPSTR_TEXTCALLBACKW);
    }
    toolTip_.Activate(true);
}

const Message* ToolTipDialog::toolTipOf(int32_t) const { return nullptr; }

bool ToolTipDialog::OnNotify(ui::WParam wParam, ui::LParam lParam, ui::LResult* result) {
    auto* header = reinterpret_cast<ui::NotifyHeader*>(lParam);
    if (header != nullptr && header->code == ui::TTN_NEEDTEXTW && getToolTipText(header, result)) {
        return true;
    }
    return ApplicationDialog::OnNotify(wParam, lParam, result);
}
