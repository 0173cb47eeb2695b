#pragma once
// Image lists: numbered images of one size that controls show beside their
// items, and the drag image that follows the mouse while something is
// dragged. The drag image belongs to the calling thread; its state can be
// read back, since nothing is drawn on a screen.

#include <cstdint>

#include "platform/ui/Types.h"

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
