/*
 * Redirects drawing to a memory context in the constructor and copies the result back in the
 * destructor, so the target handle must stay valid for the object's whole life.
 */
#include "mfcutil/widgets/BufferDC.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

CBufferDC::CBufferDC(ui::DeviceContextHandle target, const ui::Rect& rectangle)
    : target_(target), rectangle_(rectangle) {
    if (rectangle_.width() <= 0 || rectangle_.height() <= 0) {
        rectangle_ = {};
        ui::getClipBox(target, rectangle_);
    }
    ui::DeviceContextHandle memory = ui::createCompatibleDC(target);
    if (memory == nullptr) {
        return;
    }
    Attach(memory);
    if (rectangle_.right > 0 && rectangle_.bottom > 0) {
        // Starting the bitmap at the origin lets callers draw in the target's own coordinates: a
        // rectangle from 10 to 50 needs a bitmap 50 wide.
        bitmap_ = ui::createCompatibleBitmap(target, rectangle_.right, rectangle_.bottom);
    }
    if (bitmap_ != nullptr) {
        replaced_ = ui::selectObject(memory, bitmap_);
    }
    ui::intersectClipRect(memory, rectangle_);
}

CBufferDC::~CBufferDC() {
    ui::DeviceContextHandle memory = Detach();
    if (memory == nullptr) {
        return;
    }
    if (bitmap_ != nullptr) {
        ui::bitBlt(target_, rectangle_.left, rectangle_.top, rectangle_.width(), rectangle_.height(), memory,
                   rectangle_.left, rectangle_.top, ui::SRCCOPY);
        // A bitmap cannot be deleted while it is selected, so the earlier one goes back first.
        ui::selectObject(memory, replaced_);
        ui::deleteObject(bitmap_);
    }
    ui::deleteDC(memory);
}

}  // namespace mfcutil::widgets
