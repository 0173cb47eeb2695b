/*
 * Answers tooltip requests for dialogs that override toolTipOf. OnNotify picks out the request,
 * getToolTipText finds and translates the text, and whatever stays unanswered goes on to the base
 * class.
 */
#include "qor/ui/ToolTipDialog.h"

#include <string>

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/ui/DialogToolTips.h"

namespace ui = platform::ui;

bool ToolTipDialog::getToolTipText(ui::NotifyHeader* request, ui::LResult* result) {
    // The preference is read at each request, so a change applies to a dialog that is already
    // open.
    if (!toolTipsWanted()) {
        return false;
    }
    configureToolTip(request->windowFrom);
    const Message* text = toolTipOf(ui::toolTipControlId(request));
    if (text == nullptr) {
        return false;
    }
    // The id is announced to the locale listeners before the text is fetched.
    notifyMessageRequested(text->getId());
    ui::answerToolTip(request, getMessageText(*text));
    *result = 0;
    return true;
}

void ToolTipDialog::enableToolTips() {
    if (m_hWnd != nullptr) {
        enableDialogToolTips(*this);
    }
}

// Names no tip for any control; a dialog overrides it.
const Message* ToolTipDialog::toolTipOf(int32_t) const { return nullptr; }

bool ToolTipDialog::OnNotify(ui::WParam wParam, ui::LParam lParam, ui::LResult* result) {
    auto* header = reinterpret_cast<ui::NotifyHeader*>(lParam);
    if (header != nullptr && header->code == ui::TTN_NEEDTEXTW && getToolTipText(header, result)) {
        return true;
    }
    return ApplicationDialog::OnNotify(wParam, lParam, result);
}
