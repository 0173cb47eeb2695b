#pragma once
// A dialog of the add-in whose controls show tooltips: each control it has
// when enableToolTips runs is a tool whose text the dialog gives when asked,
// translated, while the "show tool tips" preference is on.

#include <cstdint>
#include <string_view>

#include "mfcutil/widgets/ApplicationDialog.h"

class Message;

class ToolTipDialog : public mfcutil::widgets::ApplicationDialog {
public:
    explicit ToolTipDialog(std::u16string_view templateName, platform::ui::CWnd* parent = nullptr)
        : ApplicationDialog(templateName, parent) {}

    // Answers a tooltip request (a TTN_NEEDTEXT header) with the text of the
    // control it names; false, leaving it unanswered, while tooltips are off
    // or for a control without a text.
    virtual bool getToolTipText(platform::ui::NotifyHeader* request, platform::ui::LResult* result);

protected:
    // Makes the dialog's tooltip control with a tool for every control the
    // dialog has now; call it once its window exists.
    void enableToolTips();
    // The control's tooltip text; null for none.
    virtual const Message* toolTipOf(int32_t controlId) const;

    bool OnNotify(platform::ui::WParam wParam, platform::ui::LParam lParam,
                  platform::ui::LResult* result) override;
};
