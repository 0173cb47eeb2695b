#pragma once
// Pictures from resources, as LoadImage gives them: "ICON" and "BITMAP"
// resources hold PNG pictures (the project's own images are stored so), made
// into icons and DIB sections.

#include <cstdint>

#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Icon.h"

namespace platform::ui {

struct PixelImage;
struct ResourceName;
using ResourceModule = struct ResourceModuleTag*;

// The "ICON" resource `name` of `module` (null: through the resource chain),
// brought to cx x cy (a 0 takes the picture's own size). Null when the
// resource is missing, does not decode or a size is negative.
IconHandle loadIconResource(ResourceModule module, const ResourceName& name, int32_t cx, int32_t cy);

// The "BITMAP" resource as a 24-bit bottom-up DIB section of the picture's own
// size; a bitmap has no alpha, so the colours are kept as stored. Null when
// the resource is missing or does not decode.
GdiObjectHandle loadBitmapResource(ResourceModule module, const ResourceName& name);

// A bottom-up DIB section of 24 or 32 bits holding pixels 0xAARRGGBB; the
// 32-bit one keeps the alpha in each pixel's fourth byte. Null for an empty
// picture or another depth.
GdiObjectHandle createBitmapFromImage(const PixelImage& image, uint16_t bitsPerPixel);

}  // namespace platform::ui
