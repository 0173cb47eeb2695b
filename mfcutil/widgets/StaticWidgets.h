#pragma once
// Labels: StaticWidget, a plain one, and StaticLink, a hyperlink label whose
// colour and underline follow whether it was visited and whether the mouse is
// over it; a click opens its address (or its own text) in the shell.

#include <cstdint>
#include <string>

#include "platform/ui/controls/ControlObjects.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/GdiObjects.h"

namespace mfcutil::widgets {

class StaticWidget : public platform::ui::CStatic {
    DECLARE_DYNAMIC(StaticWidget)
};

class StaticLink : public platform::ui::CStatic {
    DECLARE_DYNAMIC(StaticLink)

public:
    StaticLink();

    std::u16string getText() const;
    // The text colour and whether the font is underlined, by state.
    uint32_t textColour() const;
    bool underlined() const { return !hovered; }
    void loadLinkCursor();
    // The text in the state's colour and font, aligned as the style says:
    // what WM_PAINT and a picture of the window (WM_PRINTCLIENT) draw.
    void paint(platform::ui::DeviceContextHandle dc);

    bool visited = false;
    bool hovered = false;
    // A click only marks the link visited and reaches the parent.
    bool clickOnly = false;
    uint32_t linkColour;
    uint32_t visitedColour;
    uint32_t hoverColour;
    uint32_t visitedHoverColour;
    // Opened by a click; the window text when empty.
    std::u16string url;

protected:
    void PreSubclassWindow() override;
    platform::ui::LResult WindowProc(uint32_t message, platform::ui::WParam wParam,
                                     platform::ui::LParam lParam) override;
    platform::ui::LResult onControlColour(platform::ui::WParam wParam);
    bool onClicked();
    void OnMouseMove(uint32_t flags, platform::ui::Point point);
    bool OnSetCursor(platform::ui::CWnd* window, uint32_t hitTest, uint32_t message);
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    platform::ui::CFont& fontForState();

    platform::ui::CFont underlinedFont_;
    platform::ui::CFont plainFont_;
    platform::ui::CursorHandle cursor_ = nullptr;
};

}  // namespace mfcutil::widgets
