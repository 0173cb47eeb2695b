/*
 * Wraps a device context handle in an object and forwards drawing, state and text calls to the
 * free functions with that handle. CDC's handle and ownership flag together decide what
 * destruction does: a context made by CreateCompatibleDC is deleted, an attached one is merely
 * forgotten. CClientDC attaches a window's context and hands it back itself through releaseDC,
 * before the base destructor runs. CPaintDC adds the validation of the window.
 */
#include "platform/ui/gdi/DeviceContextObject.h"

#include <utility>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

CDC::~CDC() { DeleteDC(); }

// A null `reference` and a `reference` whose own handle is null both pass null on, which asks for
// a context like the screen. Ownership is taken only when creation succeeds.
bool CDC::CreateCompatibleDC(CDC* reference) {
    if (m_hDC != nullptr) {
        return false;
    }
    m_hDC = createCompatibleDC(reference != nullptr ? reference->m_hDC : nullptr);
    owned_ = m_hDC != nullptr;
    return owned_;
}

bool CDC::DeleteDC() {
    // Both members are cleared before the deletion, so a second call finds null and returns false.
    // For an attached context the handle is dropped without being deleted, and the result is false
    // as well.
    const bool owned = std::exchange(owned_, false);
    const DeviceContextHandle dc = std::exchange(m_hDC, nullptr);
    return dc != nullptr && owned && deleteDC(dc);
}

// A context already held is not replaced, since overwriting an owned handle would leave nobody to
// delete it. A refused handle leaves the object unchanged.
bool CDC::Attach(DeviceContextHandle dc) {
    if (m_hDC != nullptr || !isDeviceContext(dc)) {
        return false;
    }
    m_hDC = dc;
    owned_ = false;
    return true;
}

// Gives up ownership too: whoever detaches a context made by CreateCompatibleDC has to delete it.
DeviceContextHandle CDC::Detach() {
    owned_ = false;
    return std::exchange(m_hDC, nullptr);
}

GdiObjectHandle CDC::SelectObject(GdiObjectHandle object) { return selectObject(m_hDC, object); }
GdiObjectHandle CDC::SelectObject(CGdiObject* object) {
    return object != nullptr ? selectObject(m_hDC, object->m_hObject) : nullptr;
}
int CDC::SaveDC() { return saveDC(m_hDC); }
bool CDC::RestoreDC(int level) { return restoreDC(m_hDC, level); }
int CDC::GetDeviceCaps(int index) const { return getDeviceCaps(m_hDC, index); }

uint32_t CDC::SetTextColor(uint32_t color) { return setTextColor(m_hDC, color); }
uint32_t CDC::GetTextColor() const { return getTextColor(m_hDC); }
uint32_t CDC::SetBkColor(uint32_t color) { return setBkColor(m_hDC, color); }
uint32_t CDC::GetBkColor() const { return getBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return setBkMode(m_hDC, mode); }
Point CDC::SetViewportOrg(Point origin) { return setViewportOrg(m_hDC, origin); }
Point CDC::GetViewportOrg() const { return getViewportOrg(m_hDC); }
bool CDC::IntersectClipRect(const Rect& rect) { return intersectClipRect(m_hDC, rect); }
bool CDC::PtVisible(Point point) const { return ptVisible(m_hDC, point.x, point.y); }
bool CDC::RectVisible(const Rect& rect) const { return rectVisible(m_hDC, rect); }

bool CDC::FillRect(const Rect& rect, GdiObjectHandle brush) { return fillRect(m_hDC, rect, brush); }
bool CDC::FillRgn(CRgn* region, CGdiObject* brush) {
    return region != nullptr && brush != nullptr && fillRgn(m_hDC, region->m_hObject, brush->m_hObject);
}
void CDC::FillSolidRect(const Rect& rect, uint32_t color) { fillSolidRect(m_hDC, rect, color); }
bool CDC::FrameRect(const Rect& rect, GdiObjectHandle brush) { return frameRect(m_hDC, rect, brush); }
void CDC::DrawFocusRect(const Rect& rect) { drawFocusRect(m_hDC, rect); }
bool CDC::DrawEdge(Rect& rect, uint32_t edge, uint32_t flags) { return drawEdge(m_hDC, rect, edge, flags); }
bool CDC::Rectangle(const Rect& rect) {
    return rectangle(m_hDC, rect.left, rect.top, rect.right, rect.bottom);
}
bool CDC::Ellipse(const Rect& rect) { return ellipse(m_hDC, rect.left, rect.top, rect.right, rect.bottom); }
bool CDC::MoveTo(Point point) { return moveTo(m_hDC, point.x, point.y); }
bool CDC::LineTo(Point point) { return lineTo(m_hDC, point.x, point.y); }
bool CDC::Polyline(const Point* points, uint32_t count) { return polyline(m_hDC, points, count); }
uint32_t CDC::SetPixel(Point point, uint32_t color) { return setPixel(m_hDC, point.x, point.y, color); }
uint32_t CDC::GetPixel(Point point) const { return getPixel(m_hDC, point.x, point.y); }

bool CDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, CDC* source, int32_t sourceX,
                 int32_t sourceY, uint32_t operation) {
    return source != nullptr &&
           bitBlt(m_hDC, x, y, width, height, source->m_hDC, sourceX, sourceY, operation);
}

bool CDC::TextOut(int32_t x, int32_t y, std::u16string_view text) { return textOut(m_hDC, x, y, text); }

bool CDC::ExtTextOut(int32_t x, int32_t y, uint32_t options, const Rect* rect, std::u16string_view text) {
    return extTextOut(m_hDC, x, y, options, rect, text);
}

int32_t CDC::DrawText(std::u16string_view text, Rect& rect, uint32_t format) {
    return drawText(m_hDC, text, rect, format);
}

Size CDC::GetTextExtent(std::u16string_view text) const {
    Size size;
    getTextExtentPoint32(m_hDC, text, size);
    return size;
}

bool CDC::GetTextMetrics(TextMetrics& metrics) const { return getTextMetrics(m_hDC, metrics); }

// The window handle is copied, so the destructor releases against the same window even if the
// CWnd's m_hWnd has changed by then. If getDC yields null, Attach refuses it and the object stays
// empty.
CClientDC::CClientDC(CWnd* window) : window_(window != nullptr ? window->m_hWnd : nullptr) {
    if (window_ != nullptr) {
        Attach(getDC(window_));
    }
}

CClientDC::~CClientDC() {
    // Detaching first leaves the base destructor a null handle, so the context goes back through
    // releaseDC and DeleteDC does nothing.
    const DeviceContextHandle dc = Detach();
    if (dc != nullptr) {
        releaseDC(window_, dc);
    }
}

// The base constructor has fetched the context before the window is validated. The test is on the
// window, not the context, so validation happens even when no context was obtained.
CPaintDC::CPaintDC(CWnd* window) : CClientDC(window) {
    if (window_ != nullptr) {
        validateRect(window_);
    }
}

}  // namespace platform::ui
