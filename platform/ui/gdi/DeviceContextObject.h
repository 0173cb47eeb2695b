#pragma once
// CDC: an object over a device context (DeviceContext.h, Gdi.h). The text
// calls are virtual so that a context that buffers or redirects text can
// take them over. CClientDC holds a window's context for its lifetime;
// CPaintDC does so while a window paints, the window counting as painted.

#include <cstdint>
#include <string_view>

#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {

class CGdiObject;
class CRgn;
class CWnd;

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    DeviceContextHandle m_hDC = nullptr;

    // A memory context like `reference` (null: like the screen); false when
    // the object already holds one. It is deleted with the object.
    bool CreateCompatibleDC(CDC* reference);
    bool DeleteDC();
    // An attached context is not deleted with the object.
    bool Attach(DeviceContextHandle dc);
    DeviceContextHandle Detach();
    DeviceContextHandle GetSafeHdc() const { return m_hDC; }

    // The object selected before, or null.
    GdiObjectHandle SelectObject(GdiObjectHandle object);
    GdiObjectHandle SelectObject(CGdiObject* object);
    int SaveDC();
    bool RestoreDC(int level);
    int GetDeviceCaps(int index) const;

    uint32_t SetTextColor(uint32_t color);
    uint32_t GetTextColor() const;
    uint32_t SetBkColor(uint32_t color);
    uint32_t GetBkColor() const;
    int SetBkMode(int mode);
    Point SetViewportOrg(Point origin);
    Point GetViewportOrg() const;
    bool IntersectClipRect(const Rect& rect);
    bool PtVisible(Point point) const;
    bool RectVisible(const Rect& rect) const;

    bool FillRect(const Rect& rect, GdiObjectHandle brush);
    bool FillRgn(CRgn* region, CGdiObject* brush);
    void FillSolidRect(const Rect& rect, uint32_t color);
    bool FrameRect(const Rect& rect, GdiObjectHandle brush);
    void DrawFocusRect(const Rect& rect);
    bool DrawEdge(Rect& rect, uint32_t edge, uint32_t flags);
    bool Rectangle(const Rect& rect);
    bool Ellipse(const Rect& rect);
    bool MoveTo(Point point);
    bool LineTo(Point point);
    bool Polyline(const Point* points, uint32_t count);
    uint32_t SetPixel(Point point, uint32_t color);
    uint32_t GetPixel(Point point) const;
    bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, CDC* source, int32_t sourceX,
                int32_t sourceY, uint32_t operation);

    virtual bool TextOut(int32_t x, int32_t y, std::u16string_view text);
    virtual bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const Rect* rect,
                            std::u16string_view text);
    // The text's height.
    virtual int32_t DrawText(std::u16string_view text, Rect& rect, uint32_t format);
    virtual Size GetTextExtent(std::u16string_view text) const;
    virtual bool GetTextMetrics(TextMetrics& metrics) const;

private:
    bool owned_ = false;
};

// A window's context, released with the object.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

protected:
    WindowHandle window_ = nullptr;
};

// A window's context while it paints: the window is painted from here on.
class CPaintDC : public CClientDC {
public:
    explicit CPaintDC(CWnd* window);
};

}  // namespace platform::ui
