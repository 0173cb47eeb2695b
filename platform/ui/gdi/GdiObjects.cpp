/*
 * Ties one raw GDI handle to the lifetime of a C++ object. The create methods make a handle only
 * while the object is empty and hand it to Adopt, so a handle already held is not overwritten.
 * Detach and DeleteObject leave the object empty and ready for reuse, and the region operations
 * pass the held handle straight on.
 */
#include "platform/ui/gdi/GdiObjects.h"

#include <utility>

#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/DeviceContextObject.h"

namespace platform::ui {

CGdiObject::~CGdiObject() { DeleteObject(); }

bool CGdiObject::Adopt(GdiObjectHandle object) {
    if (object == nullptr) {
        return false;
    }
    m_hObject = object;
    return true;
}

bool CGdiObject::Attach(GdiObjectHandle object) {
    if (m_hObject != nullptr || object == nullptr) {
        return false;
    }
    m_hObject = object;
    return true;
}

GdiObjectHandle CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

// Detach comes first, so the object is empty even when the deletion fails, and a second call or
// the destructor finds nothing to delete.
bool CGdiObject::DeleteObject() {
    const GdiObjectHandle object = Detach();
    return object != nullptr && deleteObject(object);
}

int CGdiObject::GetObject(int size, void* out) const { return getObject(m_hObject, size, out); }

bool CPen::CreatePen(int style, int32_t width, uint32_t color) {
    // The held handle is tested before createPen runs, since a pen made and then refused would
    // have no owner to delete it.
    return m_hObject == nullptr && Adopt(createPen(style, width, color));
}

bool CBrush::CreateSolidBrush(uint32_t color) {
    return m_hObject == nullptr && Adopt(createSolidBrush(color));
}

bool CFont::CreateFontIndirect(const LogFont& font) {
    return m_hObject == nullptr && Adopt(createFontIndirect(font));
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int32_t width, int32_t height) {
    return m_hObject == nullptr &&
           Adopt(createCompatibleBitmap(dc != nullptr ? dc->m_hDC : nullptr, width, height));
}

bool CRgn::CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return m_hObject == nullptr && Adopt(createRectRgn(left, top, right, bottom));
}

int CRgn::CombineRgn(const CRgn* first, const CRgn* second, int mode) {
    // The result goes into the region already held, so m_hObject itself keeps its value. A null
    // second is passed on as a null handle.
    return first != nullptr ? combineRgn(m_hObject, first->m_hObject,
                                         second != nullptr ? second->m_hObject : nullptr, mode)
                            : 0;
}

bool CRgn::PtInRegion(Point point) const { return ptInRegion(m_hObject, point.x, point.y); }

int CRgn::GetRgnBox(Rect& box) const { return getRgnBox(m_hObject, box); }

}  // namespace platform::ui
