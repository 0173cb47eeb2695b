#pragma once
// Icons: pictures with an alpha channel, drawn blended over what lies under
// them (ImageResources.h loads them from resources).

#include <cstdint>
#include <vector>

#include "platform/ui/gdi/DeviceContext.h"

namespace platform::ui {

using IconHandle = struct IconTag*;

// An icon of width x height pixels 0xAARRGGBB (straight alpha), top row
// first; null for a size that is not positive or pixels that do not fill it.
IconHandle createIconFromPixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
// False for what is not an icon (or one destroyed already).
bool destroyIcon(IconHandle icon);
bool isIcon(IconHandle icon);
bool getIconSize(IconHandle icon, int32_t& width, int32_t& height);
// A copy of the icon's pixels; false for what is not an icon.
bool getIconPixels(IconHandle icon, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);
// The icons alive in the process (made and not destroyed), for checks that nothing leaks.
size_t liveIconCount();

// drawIconEx: DI_NORMAL blends the icon by its alpha over the context's pixels,
// DI_IMAGE alone copies its colours as they are, DI_MASK alone paints its
// opaque pixels black. cx x cy is the drawn size (0: the icon's own).
inline constexpr uint32_t DI_MASK = 0x0001;
inline constexpr uint32_t DI_IMAGE = 0x0002;
inline constexpr uint32_t DI_NORMAL = 0x0003;
bool drawIconEx(DeviceContextHandle dc, int32_t x, int32_t y, IconHandle icon, int32_t cx, int32_t cy,
                uint32_t flags);

}  // namespace platform::ui
