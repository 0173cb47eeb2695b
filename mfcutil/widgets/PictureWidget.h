#pragma once
// The static control that shows a bitmap or an icon on the pages. It owns
// what it loads: every setter first lets go of the held picture, so after a
// setter it holds exactly the one it loaded, or none.

#include <cstdint>
#include <string_view>

#include "platform/ui/controls/ControlObjects.h"
#include "platform/ui/core/Resources.h"

namespace platform::ui {
using GdiObjectHandle = struct GdiObjectTag*;
using DeviceContextHandle = struct DeviceContextTag*;
using IconHandle = struct IconTag*;
}  // namespace platform::ui

namespace mfcutil::widgets {

class PictureWidget : public platform::ui::CStatic {
    DECLARE_DYNAMIC(PictureWidget)

public:
    PictureWidget() = default;
    ~PictureWidget() override;

    // The size of the held picture, set by setIcon and setImage.
    int32_t width = 0;
    int32_t height = 0;
    // Fills the background when not 0xFFFFFFFF (none).
    uint32_t backgroundColour = 0xFFFFFFFF;
    // With a bitmap held, the widget copies it itself instead of letting the
    // static control draw it.
    bool drawsItself = true;
    platform::ui::GdiObjectHandle bitmap = nullptr;
    platform::ui::IconHandle icon = nullptr;

    // The "BITMAP" resource of `module` (null: the resource module), handed to
    // the control; true when it loaded. The forms with `drawsItself` set it.
    bool setBitmap(int32_t id, bool drawsItself);
    bool setBitmap(platform::ui::ResourceModule module, int32_t id, bool drawsItself);
    bool setBitmap(int32_t id);
    bool setBitmap(platform::ui::ResourceModule module, int32_t id);
    bool setBitmap(platform::ui::ResourceModule module, const platform::ui::ResourceName& name);
    bool setBitmap(const platform::ui::ResourceName& name);
    // The "ICON" resource at cx x cy (or the system's large or small icon
    // size), handed to the control; `width` and `height` become that size.
    bool setIcon(platform::ui::ResourceModule module, const platform::ui::ResourceName& name, int32_t cx,
                 int32_t cy);
    bool setIcon(const platform::ui::ResourceName& name, int32_t cx, int32_t cy);
    bool setIcon(const platform::ui::ResourceName& name, bool large);
    // A picture resource of `type` in its own size, kept with its alpha; not
    // handed to the control, so it shows only while the widget draws itself.
    bool setImage(platform::ui::ResourceModule module, const platform::ui::ResourceName& name,
                  std::u16string_view type);
    // Lets go of the held bitmap and icon (the control no longer shows them).
    void release();

    // What WM_ERASEBKGND and WM_PAINT draw into `dc`.
    void eraseBackground(platform::ui::DeviceContextHandle dc);
    // False when the static control paints itself instead.
    bool paint(platform::ui::DeviceContextHandle dc);

protected:
    platform::ui::LResult WindowProc(uint32_t message, platform::ui::WParam wParam,
                                     platform::ui::LParam lParam) override;

private:
    bool holdBitmap(platform::ui::GdiObjectHandle loaded);
    bool holdIcon(platform::ui::IconHandle loaded, int32_t cx, int32_t cy);
};

}  // namespace mfcutil::widgets
