/*
 * Adds icons and PNG pictures from resources to an image list and loads single icons. Both adding
 * methods first ask the list for its icon size, which is zero while there is no list, and answer
 * -1 at the first step that fails. The list copies what it is given, so the temporary icon or
 * bitmap is destroyed here whether adding worked or not.
 */
#include "mfcutil/widgets/ImageList.h"

#include <string>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/ImageResources.h"
#include "platform/ui/gdi/Png.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

int32_t ImageList::addIcon(ui::ResourceModule module, const ui::ResourceName& name) {
    const IconSize size = getIconSize();
    if (size.width <= 0) {
        return -1;
    }
    const ui::IconHandle icon = ui::loadIconResource(module, name, size.width, size.height);
    if (icon == nullptr) {
        return -1;
    }
    // Index -1 asks for a new image at the end instead of replacing one.
    const int32_t index = ui::imageListReplaceIcon(m_hImageList, -1, icon);
    ui::destroyIcon(icon);
    return index;
}

int32_t ImageList::addImage(ui::ResourceModule module, std::u16string_view type, const ui::ResourceName& name,
                            int32_t count) {
    const IconSize size = getIconSize();
    std::string bytes;
    ui::PixelImage source;
    // decodePng answers an error text, so an empty one means success.
    if (size.width <= 0 || count <= 0 || !ui::findModuleResource(module, type, name, bytes) ||
        !ui::decodePng(bytes, source).empty()) {
        return -1;
    }
    // Multiplied in 64 bits, so that a large count is caught below instead of overflowing. With 16
    // x 16 icons and a count of 3 the picture is scaled to 16 x 48.
    const int64_t height = int64_t{count} * size.height;
    if (height > INT32_MAX) {
        return -1;
    }
    const ui::PixelImage target = ui::scaleImage(source, size.width, static_cast<int32_t>(height));
    const ui::GdiObjectHandle bitmap = ui::createBitmapFromImage(target, 32);
    if (bitmap == nullptr) {
        return -1;
    }
    const int32_t index = ui::imageListAdd(m_hImageList, bitmap);
    ui::deleteObject(bitmap);
    return index;
}

IconSize ImageList::getIconSize() const {
    IconSize size;
    if (!ui::imageListGetIconSize(m_hImageList, size.width, size.height)) {
        return {};
    }
    return size;
}

ui::IconHandle loadIcon(ui::ResourceModule module, const ui::ResourceName& name, int32_t cx, int32_t cy) {
    return ui::loadIconResource(module, name, cx, cy);
}

ui::IconHandle loadIcon(const ui::ResourceName& name, int32_t cx, int32_t cy) {
    return ui::loadIconResource(ui::currentResourceModule(), name, cx, cy);
}

// The system sizes are asked for at each call, not remembered.
ui::IconHandle loadIcon(const ui::ResourceName& name, bool large) {
    return large
               ? loadIcon(name, ui::getSystemMetrics(ui::SM_CXICON), ui::getSystemMetrics(ui::SM_CYICON))
               : loadIcon(name, ui::getSystemMetrics(ui::SM_CXSMICON), ui::getSystemMetrics(ui::SM_CYSMICON));
}

}  // namespace mfcutil::widgets
