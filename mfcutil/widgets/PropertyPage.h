#pragma once
// A property page whose template is copied into memory when the page is made
// and handed to the sheet from there, with the small control operations the
// parameter pages share. Every control operation does nothing for an id that
// names no child of the page.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/dialogs/PropertySheet.h"

namespace platform::ui {
struct DialogTemplate;
using DeviceContextHandle = struct DeviceContextTag*;
}  // namespace platform::ui

namespace mfcutil::widgets {

class PropertyPage : public platform::ui::CPropertyPage {
public:
    // Without a template.
    PropertyPage();
    // A template that is not found leaves the page without one: the sheet
    // then cannot show it.
    explicit PropertyPage(uint32_t templateId);
    explicit PropertyPage(std::u16string_view templateName);
    ~PropertyPage() override;

    // The registered message's text in the current locale.
    void setItemText(int32_t id, uint32_t messageId);
    // Sets the text only when it differs from the one shown, so unchanged
    // texts do not flicker.
    void setItemTextIfChanged(int32_t id, std::u16string_view text);
    void enableItem(int32_t id, bool enable);
    void enableItemIfDisabled(int32_t id);
    void disableItemIfEnabled(int32_t id);
    void showItem(int32_t id);
    void hideItem(int32_t id);
    platform::ui::WindowHandle getItemHandle(int32_t id) const;
    bool isVisible() const;
    bool paintBackgroundAroundChildren(platform::ui::DeviceContextHandle dc);

    const platform::ui::DialogTemplate* inMemoryTemplate() const { return template_.get(); }

private:
    void keepTemplate(bool found);
    std::unique_ptr<platform::ui::DialogTemplate> template_;
};

}  // namespace mfcutil::widgets
