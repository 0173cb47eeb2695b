/*
 * Puts a tool view over a dialog placeholder and keeps its two display switches in the current
 * user's registry. A page first calls createPagePreview and can go on without a preview when that
 * returns false. isPreviewRightClick picks out the message on which runPreviewMenu is meant to
 * run, and that function changes the caller's PreviewSettings and the registry together. Nothing
 * here passes a setting to the preview widget, so the caller must act on the loaded settings and
 * on the returned command.
 */
#include "qor/ui/pages/common/PagePreview.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/tools/ToolOpenGLWidget.h"

namespace ui = platform::ui;
using mfcutil::widgets::ContextMenu;

namespace {

const Message PREVIEW_MENU_HIGHLIGHT = "High&light";
const Message PREVIEW_MENU_SHOW_HOLDER = "Show &Holder";
// The menu ids must stay nonzero, because trackAt with TPM_RETURNCMD answers 0 when the menu is
// dismissed.
constexpr uint32_t PREVIEW_HIGHLIGHT = 3;
constexpr uint32_t PREVIEW_SHOW_HOLDER = 4;
// Appended directly to the product's key, hence the leading separator. Renaming this path or the
// value names below would orphan the settings users have already stored.
constexpr char16_t PREVIEW_SETTINGS_KEY[] = u"\\ui\\tool parameters dialog";
constexpr char16_t PREVIEW_HIGHLIGHT_VALUE[] = u"highlight tool section";
constexpr char16_t PREVIEW_SHOW_HOLDER_VALUE[] = u"show holder";

RegistryKey openPreviewSettings(RegistryKey::Access access) {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + PREVIEW_SETTINGS_KEY,
                             access, RegistryKey::kDefaultView);
}

}  // namespace

bool createPagePreview(ToolOpenGLWidget& preview, ParametersPropertyPage& page, int32_t placeholder) {
    const ui::WindowHandle place = page.getItemHandle(placeholder);
    if (!Options::options().get().renderToolInDialog || place == nullptr) {
        return false;
    }
    ui::Rect rect;
    ui::getWindowRect(place, rect);
    ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    // The rectangle comes in screen coordinates, but a child window is placed in its parent's
    // client coordinates. With the page's client area at 300, 200 on the screen, a corner at 310,
    // 220 becomes 10, 20.
    ui::mapWindowPoints(nullptr, page.m_hWnd, corners, 2);
    return preview.CreateEx(ui::WS_EX_CLIENTEDGE, u"", u"",
                            ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN,
                            ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, &page,
                            placeholder);
}

// The handle check allows the call when no preview was ever made, for instance because the
// preference is off.
void destroyPagePreview(ToolOpenGLWidget& preview) {
    if (preview.m_hWnd != nullptr) {
        preview.DestroyWindow();
    }
}

bool isPreviewRightClick(const ui::Message& message, const ToolOpenGLWidget& preview) {
    // Without the handle check, a message that belongs to no window would match a preview that was
    // never created, since both handles are null.
    return message.message == ui::WM_RBUTTONUP && preview.m_hWnd != nullptr &&
           message.window == preview.m_hWnd;
}

PreviewSettings loadPreviewSettings() {
    const RegistryKey key = openPreviewSettings(RegistryKey::kRead);
    PreviewSettings settings;
    settings.highlight = key.getInteger(PREVIEW_HIGHLIGHT_VALUE).valueOr(1) != 0;
    settings.showHolder = key.getInteger(PREVIEW_SHOW_HOLDER_VALUE).valueOr(1) != 0;
    return settings;
}

PreviewCommand runPreviewMenu(ParametersPropertyPage& page, PreviewSettings& settings) {
    ContextMenu menu;
    menu.CreatePopupMenu();
    menu.appendItem(PREVIEW_HIGHLIGHT, getMessageText(PREVIEW_MENU_HIGHLIGHT), {},
                    settings.highlight ? ContextMenu::CHECKED : 0);
    menu.appendItem(PREVIEW_SHOW_HOLDER, getMessageText(PREVIEW_MENU_SHOW_HOLDER), {},
                    settings.showHolder ? ContextMenu::CHECKED : 0);
    RegistryKey key = openPreviewSettings(RegistryKey::kReadWrite);
    const uint32_t position = ui::getMessagePos();
    // Each half of the packed position is a signed 16-bit value, as screen coordinates go negative
    // on a monitor left of or above the primary one. 0xFFF6 must read as -10, not 65526.
    const ui::Point at{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    switch (menu.trackAt(at, &page, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON)) {
        case PREVIEW_HIGHLIGHT:
            settings.highlight = !settings.highlight;
            key.setInteger(PREVIEW_HIGHLIGHT_VALUE, settings.highlight ? 1 : 0);
            return PreviewCommand::HIGHLIGHT;
        case PREVIEW_SHOW_HOLDER:
            settings.showHolder = !settings.showHolder;
            key.setInteger(PREVIEW_SHOW_HOLDER_VALUE, settings.showHolder ? 1 : 0);
            return PreviewCommand::SHOW_HOLDER;
        default:
            return PreviewCommand::NONE;
    }
}
