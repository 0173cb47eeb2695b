#pragma once
// Image lists: numbered images of one size that controls show beside their
// items, and the drag image that follows the mouse while something is
// dragged. The drag image belongs to the calling thread; its state can be
// read back, since nothing is drawn on a screen.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {
using GdiObjectHandle = struct GdiObjectTag*;
using IconHandle = struct IconTag*;
}  // namespace platform::ui

namespace platform::ui {

// Creation flags (the colour depth and whether a mask is kept).
inline constexpr uint32_t ILC_MASK = 0x0001;
inline constexpr uint32_t ILC_COLOR = 0x0000;
inline constexpr uint32_t ILC_COLOR4 = 0x0004;
inline constexpr uint32_t ILC_COLOR8 = 0x0008;
inline constexpr uint32_t ILC_COLOR16 = 0x0010;
inline constexpr uint32_t ILC_COLOR24 = 0x0018;
inline constexpr uint32_t ILC_COLOR32 = 0x0020;

// Null for sizes that are not positive or counts that are negative.
ImageListHandle imageListCreate(int32_t width, int32_t height, uint32_t flags, int32_t initial, int32_t grow);
bool imageListDestroy(ImageListHandle list);
bool isImageList(ImageListHandle list);
bool imageListGetIconSize(ImageListHandle list, int32_t& width, int32_t& height);
// -1 for an invalid list.
int32_t imageListGetImageCount(ImageListHandle list);
// Grows (new images blank) or shrinks the list.
bool imageListSetImageCount(ImageListHandle list, uint32_t count);
uint32_t imageListGetFlags(ImageListHandle list);

// Images from a 24- or 32-bit bitmap as wide as one or more images side by
// side: the index of the first added, or -1. With a mask (same size) its
// white pixels stay transparent; with addMasked the pixels of the colour do.
// A 32-bit list (ILC_COLOR32) takes a 32-bit bitmap's alpha channel when any
// pixel has one: alpha 0 is transparent, partial alpha is blended on drawing.
int32_t imageListAdd(ImageListHandle list, GdiObjectHandle bitmap, GdiObjectHandle mask = nullptr);
int32_t imageListAddMasked(ImageListHandle list, GdiObjectHandle bitmap, uint32_t transparent);
// Puts an icon, brought to the list's size, in place of image `image`, or
// after the last for -1: the image's index, or -1. A 32-bit list keeps the
// icon's alpha; a list with a mask (ILC_MASK) keeps its fully transparent
// pixels transparent; what is not kept is blended over the list's background
// colour (black when it has none).
int32_t imageListReplaceIcon(ImageListHandle list, int32_t image, IconHandle icon);
// -1 removes every image.
bool imageListRemove(ImageListHandle list, int32_t image);
// Draws an image with its top left at (x, y); ILD_TRANSPARENT leaves the
// transparent pixels alone (and blends those of partial alpha over what is
// there), ILD_NORMAL paints them over the list's background colour (CLR_NONE:
// as ILD_TRANSPARENT).
inline constexpr uint32_t ILD_NORMAL = 0x0000;
inline constexpr uint32_t ILD_TRANSPARENT = 0x0001;
bool imageListDraw(ImageListHandle list, int32_t image, DeviceContextHandle dc, int32_t x, int32_t y,
                   uint32_t flags);
uint32_t imageListSetBkColor(ImageListHandle list, uint32_t color);

// Dragging: begin with an image and the hot spot inside it, enter a window
// (null: the screen) to show the image at a point relative to the window's
// top left, move it, hide or show it, leave, end.
bool imageListBeginDrag(ImageListHandle list, int32_t image, int32_t hotX, int32_t hotY);
bool imageListDragEnter(WindowHandle lock, int32_t x, int32_t y);
bool imageListDragMove(int32_t x, int32_t y);
bool imageListDragShowNolock(bool show);
bool imageListDragLeave(WindowHandle lock);
void imageListEndDrag();

struct DragImageState {
    bool dragging = false;  // between begin and end
    ImageListHandle list = nullptr;
    int32_t image = -1;
    Point hotSpot;
    int32_t width = 0;
    int32_t height = 0;
    bool entered = false;
    WindowHandle lock = nullptr;
    Point position;  // relative to the lock window's top left (the screen for none)
    bool shown = false;
};
DragImageState getDragImageState();

}  // namespace platform::ui
