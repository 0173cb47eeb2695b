/*
 * Shows one bitmap or icon in a static control and owns its handle. The setters free the old
 * picture, load the new one and, except for setImage, pass the handle to the control if its window
 * exists. WindowProc then decides for each paint message whether paint draws the picture or the
 * static control does. Because the control may hold the same handle as the widget, release takes
 * it out of the control before destroying it.
 */
#include "mfcutil/widgets/PictureWidget.h"

#include <string>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContextObject.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/ImageResources.h"
#include "platform/ui/gdi/Png.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

using platform::ui::CStatic;
IMPLEMENT_DYNAMIC(PictureWidget, CStatic)

namespace {

// No pixel has this colour, so a transparent copy with it copies every pixel.
constexpr uint32_t kNoTransparentColour = 0xFFFFFFFF;

}  // namespace

// The window may already be gone by now; release tests for that and then only frees the handles.
PictureWidget::~PictureWidget() { release(); }

bool PictureWidget::setBitmap(int32_t id, bool draws) { return setBitmap(nullptr, id, draws); }

bool PictureWidget::setBitmap(ui::ResourceModule module, int32_t id, bool draws) {
    // Set before loading, so the choice stays in force even when the load fails.
    drawsItself = draws;
    return setBitmap(module, id);
}

bool PictureWidget::setBitmap(int32_t id) { return setBitmap(nullptr, id); }

bool PictureWidget::setBitmap(ui::ResourceModule module, int32_t id) {
    return setBitmap(module, ui::ResourceName(static_cast<uint32_t>(id)));
}

bool PictureWidget::setBitmap(const ui::ResourceName& name) { return setBitmap(nullptr, name); }

// The other setBitmap forms all end here; a null module is replaced by the current resource module
// only at the load itself.
bool PictureWidget::setBitmap(ui::ResourceModule module, const ui::ResourceName& name) {
    release();
    return holdBitmap(ui::loadBitmapResource(module != nullptr ? module : ui::currentResourceModule(), name));
}

bool PictureWidget::setIcon(ui::ResourceModule module, const ui::ResourceName& name, int32_t cx, int32_t cy) {
    release();
    return holdIcon(
        ui::loadIconResource(module != nullptr ? module : ui::currentResourceModule(), name, cx, cy), cx, cy);
}

bool PictureWidget::setIcon(const ui::ResourceName& name, int32_t cx, int32_t cy) {
    return setIcon(nullptr, name, cx, cy);
}

bool PictureWidget::setIcon(const ui::ResourceName& name, bool large) {
    return large
               ? setIcon(name, ui::getSystemMetrics(ui::SM_CXICON), ui::getSystemMetrics(ui::SM_CYICON))
               : setIcon(name, ui::getSystemMetrics(ui::SM_CXSMICON), ui::getSystemMetrics(ui::SM_CYSMICON));
}

bool PictureWidget::setImage(ui::ResourceModule module, const ui::ResourceName& name,
                             std::u16string_view type) {
    // The old picture goes first, so every failure below leaves the widget empty.
    release();
    std::string bytes;
    ui::PixelImage image;
    if (!ui::findModuleResource(module != nullptr ? module : ui::currentResourceModule(), type, name,
                                bytes) ||
        !ui::decodePng(bytes, image).empty()) {
        return false;
    }
    // 32 bits per pixel leave room for the alpha channel beside the three colours.
    bitmap = ui::createBitmapFromImage(image, 32);
    if (bitmap == nullptr) {
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

bool PictureWidget::holdBitmap(ui::GdiObjectHandle loaded) {
    if (loaded == nullptr) {
        return false;
    }
    bitmap = loaded;
    // Without a window there is no control to tell; the handle is only kept, and paint can use it
    // later.
    if (m_hWnd != nullptr) {
        SendMessage(ui::STM_SETIMAGE, ui::IMAGE_BITMAP, reinterpret_cast<ui::LParam>(bitmap));
    }
    return true;
}

bool PictureWidget::holdIcon(ui::IconHandle loaded, int32_t cx, int32_t cy) {
    if (loaded == nullptr) {
        return false;
    }
    icon = loaded;
    width = cx;
    height = cy;
    if (m_hWnd != nullptr) {
        SendMessage(ui::STM_SETICON, reinterpret_cast<ui::WParam>(icon));
    }
    return true;
}

void PictureWidget::release() {
    // The control must not keep showing a handle that is about to go.
    if (m_hWnd != nullptr && ui::isWindow(m_hWnd)) {
        // The control is asked what it holds, so that a picture set by other code is left in
        // place.
        if (bitmap != nullptr &&
            SendMessage(ui::STM_GETIMAGE, ui::IMAGE_BITMAP) == reinterpret_cast<ui::LResult>(bitmap)) {
            SendMessage(ui::STM_SETIMAGE, ui::IMAGE_BITMAP, 0);
        }
        if (icon != nullptr && SendMessage(ui::STM_GETICON) == reinterpret_cast<ui::LResult>(icon)) {
            SendMessage(ui::STM_SETICON, 0);
        }
    }
    if (bitmap != nullptr) {
        ui::deleteObject(bitmap);
        // Nulling the handle makes a second release, such as the destructor's, do nothing.
        bitmap = nullptr;
    }
    if (icon != nullptr) {
        ui::destroyIcon(icon);
        icon = nullptr;
    }
}

void PictureWidget::eraseBackground(ui::DeviceContextHandle dc) {
    if (backgroundColour == 0xFFFFFFFF) {
        return;
    }
    // The background colour is put back after the fill, so the caller gets the device context as
    // it was.
    const uint32_t previous = ui::getBkColor(dc);
    ui::fillSolidRect(dc, {0, 0, width, height}, backgroundColour);
    ui::setBkColor(dc, previous);
}

// An icon takes precedence over a bitmap. True means the widget has taken over the painting, even
// when no memory context could be made and nothing was drawn.
bool PictureWidget::paint(ui::DeviceContextHandle dc) {
    if (icon != nullptr) {
        ui::drawIconEx(dc, 0, 0, icon, width, height, ui::DI_NORMAL);
        return true;
    }
    if (bitmap == nullptr || !drawsItself) {
        return false;
    }
    // A bitmap set without a size of its own (setBitmap) is copied whole.
    int32_t copyWidth = width;
    int32_t copyHeight = height;
    if (copyWidth == 0 && copyHeight == 0) {
        ui::BitmapRecord record;
        // getObject answers with the number of bytes it filled in; a smaller count means no usable
        // record, and the sizes stay 0.
        if (ui::getObject(bitmap, sizeof record, &record) >= static_cast<int>(sizeof record)) {
            copyWidth = record.width;
            copyHeight = record.height;
        }
    }
    const ui::DeviceContextHandle memory = ui::createCompatibleDC(dc);
    if (memory == nullptr) {
        return true;
    }
    // A bitmap can be copied only while selected into a memory context. The previous object is
    // selected back before the context is deleted, because GDI refuses to delete a bitmap that is
    // still selected, which release would later run into.
    const ui::GdiObjectHandle previous = ui::selectObject(memory, bitmap);
    if (previous != nullptr) {
        ui::transparentBlt(dc, 0, 0, copyWidth, copyHeight, memory, 0, 0, copyWidth, copyHeight,
                           kNoTransparentColour);
        ui::selectObject(memory, previous);
    }
    ui::deleteDC(memory);
    return true;
}

ui::LResult PictureWidget::WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
    switch (message) {
        case ui::WM_ERASEBKGND:
            eraseBackground(reinterpret_cast<ui::DeviceContextHandle>(wParam));
            // The static control never sees this message, so without a background colour nothing
            // is erased.
            return 0;
        case ui::WM_PAINT: {
            // The same cases in which paint answers false. They must be sorted out before CPaintDC
            // exists: it validates the update region, and the static control would then find
            // nothing left to paint.
            if (icon == nullptr && (bitmap == nullptr || !drawsItself)) {
                break;
            }
            ui::CPaintDC dc(this);
            paint(dc.GetSafeHdc());
            return 0;
        }
        // The caller supplies the device context in wParam, so no CPaintDC is made here.
        case ui::WM_PRINTCLIENT:
            // Pictures of the window show what the widget draws itself.
            if (paint(reinterpret_cast<ui::DeviceContextHandle>(wParam))) {
                return 0;
            }
            break;
        default:
            break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

}  // namespace mfcutil::widgets
