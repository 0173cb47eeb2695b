#pragma once
// Scope objects for the font and text colour of a device context: each
// selects what it is asked for, and its destructor puts back the font (and
// colour) it replaced and deletes the font it made.

#include <cstdint>
#include <string>

#include "platform/ui/core/Types.h"

namespace platform::ui {
using GdiObjectHandle = struct GdiObjectTag*;
}

namespace mfcutil::widgets {

// Selects a copy of the current font with weight 700 (bold) or 400 when the
// current one has another weight; otherwise leaves the context alone.
class BoldFontScope {
public:
    BoldFontScope(platform::ui::DeviceContextHandle dc, bool bold);
    ~BoldFontScope();
    BoldFontScope(const BoldFontScope&) = delete;
    BoldFontScope& operator=(const BoldFontScope&) = delete;

private:
    platform::ui::DeviceContextHandle dc_;
    platform::ui::GdiObjectHandle created_ = nullptr;
    platform::ui::GdiObjectHandle replaced_ = nullptr;
};

class FontScope {
public:
    // A text colour of this value leaves the context's colour alone.
    static constexpr uint32_t kKeepColour = 0xFF000000;

    FontScope(platform::ui::DeviceContextHandle dc, int stockFont, uint32_t textColour = kKeepColour);
    FontScope(platform::ui::DeviceContextHandle dc, platform::ui::GdiObjectHandle font,
              uint32_t textColour = kKeepColour);
    // A copy of the current font with the face, only when the face differs
    // (compared without case).
    FontScope(platform::ui::DeviceContextHandle dc, const std::u16string& faceName,
              uint32_t textColour = kKeepColour);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

    void setStockFont(int stockFont);
    void setFont(platform::ui::GdiObjectHandle font);
    void setFaceName(const std::u16string& faceName);
    void setTextColour(uint32_t colour);
    uint32_t getTextColour() const;

private:
    void replaceFont(platform::ui::GdiObjectHandle font, bool made);

    platform::ui::DeviceContextHandle dc_;
    platform::ui::GdiObjectHandle created_ = nullptr;
    platform::ui::GdiObjectHandle replaced_ = nullptr;
    bool fontReplaced_ = false;
    uint32_t replacedColour_ = 0;
    bool colourChanged_ = false;
};

}  // namespace mfcutil::widgets
