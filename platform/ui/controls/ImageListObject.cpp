/*
 * Wraps the free image list functions in an object that holds at most one handle. Create and
 * Attach fill an empty object and refuse a filled one, so a held list can't be overwritten and
 * lost. DeleteImageList, which the destructor also runs, takes the handle out through Detach and
 * then destroys it. The other members forward to those functions at once.
 */
#include "platform/ui/controls/ImageListObject.h"

#include <utility>

#include "platform/ui/core/Wnd.h"

namespace platform::ui {

namespace {

// A null CWnd becomes a null handle, so DragEnter and DragLeave can be called without a window.
WindowHandle handleOf(CWnd* window) { return window != nullptr ? window->m_hWnd : nullptr; }

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

bool CImageList::Create(int32_t width, int32_t height, uint32_t flags, int32_t initial, int32_t grow) {
    if (m_hImageList != nullptr) {
        return false;
    }
    m_hImageList = imageListCreate(width, height, flags, initial, grow);
    return m_hImageList != nullptr;
}

bool CImageList::Attach(ImageListHandle list) {
    // On false the object has taken nothing, and the handle is still the caller's to destroy.
    if (m_hImageList != nullptr || !isImageList(list)) {
        return false;
    }
    m_hImageList = list;
    return true;
}

ImageListHandle CImageList::Detach() { return std::exchange(m_hImageList, nullptr); }

bool CImageList::DeleteImageList() {
    // The handle is cleared first, so the object is empty and ready for Create even when the
    // destroy fails; a second call returns false.
    const ImageListHandle list = Detach();
    return list != nullptr && imageListDestroy(list);
}

int32_t CImageList::GetImageCount() const { return imageListGetImageCount(m_hImageList); }

bool CImageList::SetImageCount(uint32_t count) { return imageListSetImageCount(m_hImageList, count); }

bool CImageList::GetIconSize(int32_t& width, int32_t& height) const {
    return imageListGetIconSize(m_hImageList, width, height);
}

int32_t CImageList::Add(GdiObjectHandle bitmap, GdiObjectHandle mask) {
    return imageListAdd(m_hImageList, bitmap, mask);
}

int32_t CImageList::Add(GdiObjectHandle bitmap, uint32_t transparentColor) {
    return imageListAddMasked(m_hImageList, bitmap, transparentColor);
}

// Index -1 asks for a new image at the end instead of a replacement.
int32_t CImageList::Add(IconHandle icon) { return imageListReplaceIcon(m_hImageList, -1, icon); }

int32_t CImageList::Replace(int32_t image, IconHandle icon) {
    return imageListReplaceIcon(m_hImageList, image, icon);
}

bool CImageList::Remove(int32_t image) { return imageListRemove(m_hImageList, image); }

bool CImageList::Draw(DeviceContextHandle dc, int32_t image, Point at, uint32_t style) const {
    return imageListDraw(m_hImageList, image, dc, at.x, at.y, style);
}

uint32_t CImageList::SetBkColor(uint32_t color) { return imageListSetBkColor(m_hImageList, color); }

bool CImageList::BeginDrag(int32_t image, Point hotSpot) {
    return imageListBeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y);
}

bool CImageList::DragEnter(CWnd* lock, Point at) { return imageListDragEnter(handleOf(lock), at.x, at.y); }

bool CImageList::DragMove(Point at) { return imageListDragMove(at.x, at.y); }

bool CImageList::DragShowNolock(bool show) { return imageListDragShowNolock(show); }

bool CImageList::DragLeave(CWnd* lock) { return imageListDragLeave(handleOf(lock)); }

void CImageList::EndDrag() { imageListEndDrag(); }

}  // namespace platform::ui
