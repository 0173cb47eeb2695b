#pragma once
// Objects over pens, brushes, fonts, bitmaps and regions (Gdi.h): what one
// creates or attaches is deleted with it unless detached first. An object
// still selected into a context must be deselected before it goes.

#include <cstdint>

#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {

class CDC;

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    GdiObjectHandle m_hObject = nullptr;

    // False when the object already holds one.
    bool Attach(GdiObjectHandle object);
    GdiObjectHandle Detach();
    bool DeleteObject();
    GdiObjectHandle GetSafeHandle() const { return m_hObject; }
    // As getObject: the bytes written into `out`.
    int GetObject(int size, void* out) const;

protected:
    bool Adopt(GdiObjectHandle object);
};

class CPen : public CGdiObject {
public:
    bool CreatePen(int style, int32_t width, uint32_t color);
};

class CBrush : public CGdiObject {
public:
    bool CreateSolidBrush(uint32_t color);
};

class CFont : public CGdiObject {
public:
    bool CreateFontIndirect(const LogFont& font);
};

class CBitmap : public CGdiObject {
public:
    // A 32-bit bitmap like the context's (null: the screen's).
    bool CreateCompatibleBitmap(CDC* dc, int32_t width, int32_t height);
};

class CRgn : public CGdiObject {
public:
    bool CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // This region becomes `first` combined with `second` (RGN_*); the region's kind, or 0 on failure.
    int CombineRgn(const CRgn* first, const CRgn* second, int mode);
    bool PtInRegion(Point point) const;
    int GetRgnBox(Rect& box) const;
};

}  // namespace platform::ui
