#pragma once
// CImageList: an object over an image list (ImageList.h). A list it created
// or attached is destroyed with it unless detached first. The drag calls act
// on the calling thread's one drag image.

#include <cstdint>

#include "platform/ui/controls/ImageList.h"

namespace platform::ui {

class CWnd;

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    ImageListHandle m_hImageList = nullptr;

    // False when the object already holds a list or the sizes are bad.
    bool Create(int32_t width, int32_t height, uint32_t flags, int32_t initial, int32_t grow);
    bool Attach(ImageListHandle list);
    ImageListHandle Detach();
    bool DeleteImageList();
    ImageListHandle GetSafeHandle() const { return m_hImageList; }

    int32_t GetImageCount() const;
    bool SetImageCount(uint32_t count);
    bool GetIconSize(int32_t& width, int32_t& height) const;
    // The index of the first image added, or -1.
    int32_t Add(GdiObjectHandle bitmap, GdiObjectHandle mask);
    int32_t Add(GdiObjectHandle bitmap, uint32_t transparentColor);
    // An icon after the last image, or in place of one.
    int32_t Add(IconHandle icon);
    int32_t Replace(int32_t image, IconHandle icon);
    bool Remove(int32_t image);
    bool Draw(DeviceContextHandle dc, int32_t image, Point at, uint32_t style) const;
    uint32_t SetBkColor(uint32_t color);

    bool BeginDrag(int32_t image, Point hotSpot);
    static bool DragEnter(CWnd* lock, Point at);
    static bool DragMove(Point at);
    static bool DragShowNolock(bool show);
    static bool DragLeave(CWnd* lock);
    static void EndDrag();
};

}  // namespace platform::ui
