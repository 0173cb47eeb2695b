/*
 * Implements a label that looks and acts like a hyperlink. The flags visited and hovered pick the
 * colour and font; mouse messages and clicks change them and invalidate the window, and the next
 * paint shows the new state. Painting and the reflected colour message share fontForState and
 * textColour, so both give the same look.
 */
#include "mfcutil/widgets/StaticWidgets.h"

#include "base/system/Process.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/DeviceContextObject.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

using platform::ui::CStatic;
IMPLEMENT_DYNAMIC(StaticWidget, CStatic)
IMPLEMENT_DYNAMIC(StaticLink, CStatic)

BEGIN_MESSAGE_MAP(StaticLink, platform::ui::CStatic)
QOR_MESSAGE_ENTRY(platform::ui::kReflected | platform::ui::WM_CTLCOLORSTATIC, 0, 0, 0xFFFFFFFFu,
                  call_.result = self_.onControlColour(call_.wParam);
                  return call_.result != 0;)
ON_CONTROL_REFLECT_EX(platform::ui::STN_CLICKED, &StaticLink::onClicked)
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
QOR_MESSAGE_ENTRY(platform::ui::WM_PAINT, 0, 0, 0, self_.OnPaint(); return true;)
// A picture of the window shows the link as the screen does.
QOR_MESSAGE_ENTRY(platform::ui::WM_PRINTCLIENT, 0, 0, 0,
                  self_.paint(reinterpret_cast<platform::ui::DeviceContextHandle>(call_.wParam));
                  return true;)
END_MESSAGE_MAP()

StaticLink::StaticLink()
    : linkColour(ui::rgb(0, 0, 255)),
      visitedColour(ui::rgb(128, 0, 128)),
      hoverColour(ui::rgb(64, 64, 255)),
      visitedHoverColour(ui::rgb(192, 64, 192)) {
    loadLinkCursor();
}

// The hand is tried first and the arrow is the fallback; if neither loads, OnSetCursor leaves the
// choice to the base class.
void StaticLink::loadLinkCursor() {
    cursor_ = ui::loadCursor(ui::kCursorHand);
    if (cursor_ == nullptr) {
        cursor_ = ui::loadCursor(ui::kCursorArrow);
    }
}

std::u16string StaticLink::getText() const { return m_hWnd != nullptr ? GetWindowText() : std::u16string(); }

uint32_t StaticLink::textColour() const {
    if (hovered) {
        return visited ? visitedHoverColour : hoverColour;
    }
    return visited ? visitedColour : linkColour;
}

void StaticLink::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    // Without SS_NOTIFY a static control sends no STN_CLICKED and lets mouse messages pass through
    // to the window beneath.
    ModifyStyle(0, ui::SS_NOTIFY);
}

// Made on first use, underlined unless hovered. Every font here draws in one
// fixed metric, so the window's own font adds nothing to copy.
ui::CFont& StaticLink::fontForState() {
    // The same flag picks the slot and the underline, so a font once made stays right for its slot
    // and is never rebuilt.
    ui::CFont& font = hovered ? plainFont_ : underlinedFont_;
    if (font.m_hObject == nullptr) {
        ui::LogFont description;
        description.underline = !hovered;
        font.CreateFontIndirect(description);
    }
    return font;
}

// A result of 0 makes the map entry report the message as unhandled, which passes it on to the
// parent. Otherwise the null brush is returned: it is a non-zero handle, so the message counts as
// handled, and it paints nothing behind the text.
ui::LResult StaticLink::onControlColour(ui::WParam wParam) {
    const uint32_t alignment = GetStyle() & 0xFF;
    if (alignment != ui::SS_LEFT && alignment != ui::SS_CENTER && alignment != ui::SS_RIGHT) {
        return 0;  // the parent colours other kinds of label
    }
    const auto dc = reinterpret_cast<ui::DeviceContextHandle>(wParam);
    ui::selectObject(dc, fontForState().m_hObject);
    ui::setTextColor(dc, textColour());
    ui::setBkMode(dc, ui::TRANSPARENT);
    return reinterpret_cast<ui::LResult>(ui::getStockObject(ui::NULL_BRUSH));
}

bool StaticLink::onClicked() {
    if (clickOnly) {
        visited = true;
        ui::invalidateRect(m_hWnd, nullptr, true);
        return false;  // the parent hears the click
    }
    // If the shell cannot open the address, the link stays unvisited and the false result lets the
    // parent hear the click.
    if (!shellOpen(url.empty() ? getText() : url)) {
        return false;
    }
    visited = true;
    ui::invalidateRect(m_hWnd, nullptr, true);
    return true;
}

void StaticLink::OnMouseMove(uint32_t flags, ui::Point point) {
    // Only the first move over the link invalidates it; repeating that for each move would redraw
    // the same state.
    if (!hovered) {
        hovered = true;
        ui::invalidateRect(m_hWnd, nullptr, true);
    }
    CStatic::OnMouseMove(flags, point);
}

// The leave message has no entry in the message map, so it is caught here, and it still goes on to
// the base class.
ui::LResult StaticLink::WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    if (message == ui::WM_MOUSELEAVE) {
        hovered = false;
        ui::invalidateRect(m_hWnd, nullptr, true);
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

bool StaticLink::OnSetCursor(ui::CWnd* window, uint32_t hitTest, uint32_t message) {
    if (cursor_ == nullptr) {
        return CStatic::OnSetCursor(window, hitTest, message);
    }
    ui::setCursor(cursor_);
    // Returning true ends the processing; the default handling could otherwise set another cursor.
    return true;
}

void StaticLink::OnPaint() {
    ui::CPaintDC dc(this);
    paint(dc.GetSafeHdc());
}

// Takes the device context from either WM_PAINT or WM_PRINTCLIENT and fills no background of its
// own. An alignment other than right or centre is drawn as left.
void StaticLink::paint(ui::DeviceContextHandle dc) {
    if (dc == nullptr) {
        return;
    }
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    const uint32_t alignment = GetStyle() & 0xFF;
    const uint32_t format = alignment == ui::SS_RIGHT    ? ui::DT_RIGHT
                            : alignment == ui::SS_CENTER ? ui::DT_CENTER
                                                         : ui::DT_LEFT;
    const ui::GdiObject previousFont = ui::selectObject(dc, fontForState().m_hObject);
    const int previousMode = ui::setBkMode(dc, ui::TRANSPARENT);
    ui::setTextColor(dc, textColour());
    ui::Rect text{client.left + 1, client.top + 1, client.right - 1, client.bottom};
    ui::drawText(dc, getText(), text, format | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    ui::setBkMode(dc, previousMode);
    // The cached font goes out of the context again, because GDI cannot delete a font while it is
    // selected.
    if (previousFont != nullptr) {
        ui::selectObject(dc, previousFont);
    }
}

}  // namespace mfcutil::widgets
