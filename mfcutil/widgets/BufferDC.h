#pragma once
// A device context that draws off-screen and shows the result in one copy:
// everything drawn through it (text and measuring too) goes into a memory
// bitmap, which the destructor copies onto the target, so a control that
// repaints often does not flicker.

#include "platform/ui/gdi/DeviceContextObject.h"

namespace mfcutil::widgets {

class CBufferDC : public platform::ui::CDC {
public:
    // An empty rectangle buffers the target's clip box. The bitmap spans
    // from the origin to the rectangle's right and bottom; output above and
    // left of the rectangle is clipped away.
    explicit CBufferDC(platform::ui::DeviceContextHandle target, const platform::ui::Rect& rectangle = {});
    ~CBufferDC() override;

    const platform::ui::Rect& bufferedRectangle() const { return rectangle_; }

private:
    platform::ui::DeviceContextHandle target_ = nullptr;
    platform::ui::GdiObjectHandle bitmap_ = nullptr;
    platform::ui::GdiObjectHandle replaced_ = nullptr;
    platform::ui::Rect rectangle_;
};

}  // namespace mfcutil::widgets
