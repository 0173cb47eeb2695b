#pragma once
// Buttons of the dialogs: push buttons with a hover edge, the browse button
// whose text becomes an ellipsis when first drawn, and check boxes and radio
// buttons that leave their background to the dialog.

#include <string>
#include <string_view>

#include "platform/ui/controls/ControlObjects.h"

namespace mfcutil::widgets {

class ButtonWidget : public platform::ui::CButton {
public:
    std::u16string getText() const;
    void setText(std::u16string_view text);
    // Hover look: a raised edge while the mouse is over the button.
    void hoverMove();
    void hoverLeave();
    void drawRaisedEdge();

    bool hover = false;
};

class EllipsisButtonWidget : public ButtonWidget {
public:
    bool textSet() const { return textSet_; }

protected:
    // The first message reflected to the button (its colour message when it
    // is first drawn) replaces its text by the ellipsis.
    bool OnChildNotify(uint32_t message, platform::ui::WParam wParam, platform::ui::LParam lParam,
                       platform::ui::LResult* result) override;

private:
    bool textSet_ = false;
};

class CheckWidget : public platform::ui::CButton {
public:
    std::u16string getText() const;
    void setText(std::u16string_view text);

protected:
    DECLARE_MESSAGE_MAP()
};

class RadioWidget : public platform::ui::CButton {
protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfcutil::widgets
