#pragma once
// The toolkit's image list, which also takes icons and pictures from
// resources, and the loading of icons. Pictures and icons are PNG resources;
// a module given as null means the current resource module, then the rest of
// the resource chain.

#include <cstdint>
#include <string_view>

#include "platform/ui/controls/ImageListObject.h"
#include "platform/ui/core/Resources.h"

namespace mfcutil::widgets {

struct IconSize {
    int32_t width = 0;
    int32_t height = 0;
};

class ImageList : public platform::ui::CImageList {
public:
    // Appends the "ICON" resource at the list's icon size: its index, or -1.
    int32_t addIcon(platform::ui::ResourceModule module, const platform::ui::ResourceName& name);
    // Appends a picture resource of `type`, drawn into one image of the list's
    // width and `count` images' height (scaled when its size differs): the
    // index of the image added, or -1.
    int32_t addImage(platform::ui::ResourceModule module, std::u16string_view type,
                     const platform::ui::ResourceName& name, int32_t count);
    // Zero for a list not made yet.
    IconSize getIconSize() const;
};

// An icon the caller owns (destroyIcon), or null when the resource is missing
// or does not decode: from `module` at cx x cy, from the resource module, or
// at the system's large (SM_CXICON) or small (SM_CXSMICON) icon size.
platform::ui::IconHandle loadIcon(platform::ui::ResourceModule module, const platform::ui::ResourceName& name,
                                  int32_t cx, int32_t cy);
platform::ui::IconHandle loadIcon(const platform::ui::ResourceName& name, int32_t cx, int32_t cy);
platform::ui::IconHandle loadIcon(const platform::ui::ResourceName& name, bool large);

}  // namespace mfcutil::widgets
