/*
 * Paints a one-line text sample in the widget's own colours and opens a popup menu on a right
 * click. Screen painting and the print request both end in paint, so the two give the same
 * picture; paint reads the colours and text afresh, and a change shows at the next repaint. The
 * menu is built anew for each click and lives until the handler returns.
 */
#include "mfcutil/widgets/FormatEditWidget.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/DeviceContextObject.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// These are turned into display text when the menu is built, not when the program starts.
Message SELECT_COLOR("&Select color");
Message Y_COORDINATE("&Y coordinate of point");
Message Z_COORDINATE("&Z coordinate of point");
Message RADIUS("&Radius of arc");
Message DIAMETER("&Diameter of arc");
Message LENGTH("&Length of entity");
Message DISTANCE("&Distance between points");

}  // namespace

BEGIN_MESSAGE_MAP(FormatEditWidget, platform::ui::CStatic)
QOR_MESSAGE_ENTRY(platform::ui::WM_PAINT, 0, 0, 0, self_.OnPaint(); return true;)
// A picture of the window shows the sample as the screen does.
QOR_MESSAGE_ENTRY(platform::ui::WM_PRINTCLIENT, 0, 0, 0,
                  self_.paint(reinterpret_cast<platform::ui::DeviceContextHandle>(call_.wParam));
                  return true;)
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void FormatEditWidget::OnPaint() {
    ui::CPaintDC dc(this);
    paint(dc.GetSafeHdc());
}

void FormatEditWidget::paint(ui::DeviceContextHandle dc) {
    ui::Rect client;
    ui::getClientRect(m_hWnd, client);
    ui::fillSolidRect(dc, client, backgroundColour);
    // Keeps the text from painting a box of the context's own background colour over the fill.
    ui::setBkMode(dc, ui::TRANSPARENT);
    ui::setTextColor(dc, textColour);
    ui::GdiObject previous = nullptr;
    if (ui::CWnd* parent = GetParent()) {
        // A null answer means that the parent has set no font; the context's current font is then
        // used.
        if (const auto font = reinterpret_cast<ui::GdiObject>(parent->SendMessage(ui::WM_GETFONT))) {
            previous = ui::selectObject(dc, font);
        }
    }
    ui::textOut(dc, client.left + 1, client.top + 1, text);
    // The context may belong to whoever asked for the print, so it gets its font back.
    if (previous != nullptr) {
        ui::selectObject(dc, previous);
    }
}

// The menu's entries carry no commands yet: nothing acts on them.
void FormatEditWidget::OnRButtonDown(uint32_t, ui::Point point) {
    ContextMenu menu;
    if (!menu.CreatePopupMenu()) {
        return;
    }
    menu.appendItem(0, getMessageText(SELECT_COLOR));
    menu.AppendMenu(ui::MF_SEPARATOR);
    for (const Message* entry : {&Y_COORDINATE, &Z_COORDINATE, &RADIUS, &DIAMETER, &LENGTH, &DISTANCE}) {
        menu.appendItem(0, getMessageText(*entry));
    }
    // The click comes in client coordinates, while the menu is placed in screen coordinates.
    ui::Point screen = point;
    ui::clientToScreen(m_hWnd, screen);
    SetFocus();
    menu.trackAt(screen, this, ui::TPM_RIGHTBUTTON);
}

}  // namespace mfcutil::widgets
