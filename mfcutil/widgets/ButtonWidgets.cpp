/*
 * Implements text access, hover drawing and the one-time ellipsis text for the dialogs' button
 * classes. Text calls do nothing, or return an empty string, while no window exists, so they may
 * be made before creation.
 */
#include "mfcutil/widgets/ButtonWidgets.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

std::u16string ButtonWidget::getText() const {
    return m_hWnd != nullptr ? GetWindowText() : std::u16string();
}

void ButtonWidget::setText(std::u16string_view text) {
    if (m_hWnd != nullptr) {
        SetWindowText(text);
    }
}

// The window system has no leave tracking to request; the owner calls
// hoverLeave when the mouse goes.
void ButtonWidget::hoverMove() {
    // Mouse moves arrive in quick succession; the flag limits drawing to the first one until
    // hoverLeave clears it.
    if (!hover) {
        hover = true;
        drawRaisedEdge();
    }
}

void ButtonWidget::hoverLeave() {
    hover = false;
    drawRaisedEdge();
}

// Draws straight onto the window, outside its paint cycle, so a later repaint of the button can
// cover the edge.
void ButtonWidget::drawRaisedEdge() {
    if (m_hWnd == nullptr) {
        return;
    }
    const ui::DeviceContextHandle dc = ui::getDC(m_hWnd);
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    ui::drawEdge(dc, client, ui::EDGE_RAISED, ui::BF_RECT);
    ui::releaseDC(m_hWnd, dc);
}

bool EllipsisButtonWidget::OnChildNotify(uint32_t message, ui::WParam wParam, ui::LParam lParam,
                                         ui::LResult* result) {
    if (!textSet_) {
        // The flag is set before the text changes, because changing it may reflect another message
        // to the button, which would otherwise enter this branch again.
        textSet_ = true;
        SetWindowText(u"\u2026");
    }
    return ButtonWidget::OnChildNotify(message, wParam, lParam, result);
}

std::u16string CheckWidget::getText() const { return m_hWnd != nullptr ? GetWindowText() : std::u16string(); }

void CheckWidget::setText(std::u16string_view text) {
    if (m_hWnd != nullptr) {
        SetWindowText(text);
    }
}

// Check boxes and radio buttons leave their background as the dialog painted it.
BEGIN_MESSAGE_MAP(CheckWidget, platform::ui::CButton)
QOR_MESSAGE_ENTRY(platform::ui::WM_ERASEBKGND, 0, 0, 0, call_.result = 1; return true;)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(RadioWidget, platform::ui::CButton)
QOR_MESSAGE_ENTRY(platform::ui::WM_ERASEBKGND, 0, 0, 0, call_.result = 1; return true;)
END_MESSAGE_MAP()

}  // namespace mfcutil::widgets
