/*
 * Changes the font and text colour of a device context for as long as an object lives. FontScope's
 * constructors go through the setters that callers can use later; the font setters end in
 * replaceFont, which remembers the first font it displaced. The destructors select that font again
 * before deleting a made one, because a font must not be deleted while a context still uses it.
 * Scopes that overlap on one context must end in the reverse order of their making, and the
 * context must outlive them.
 */
#include "mfcutil/widgets/FontScopes.h"

#include <algorithm>

#include "platform/ui/core/Constants.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// Folds ASCII capitals alone; other letters must match exactly.
char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool sameFace(const std::u16string& a, const std::u16string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return folded(x) == folded(y); });
}

}  // namespace

BoldFontScope::BoldFontScope(ui::DeviceContextHandle dc, bool bold) : dc_(dc) {
    const int32_t weight = bold ? ui::FW_BOLD : ui::FW_NORMAL;
    ui::LogFont font;
    // A context already at the wanted weight keeps its font: created_ stays null and the
    // destructor has nothing to undo.
    if (!ui::getFontDescription(ui::getCurrentFont(dc), font) || font.weight == weight) {
        return;
    }
    font.weight = weight;
    created_ = ui::createFontIndirect(font);
    if (created_ != nullptr) {
        replaced_ = ui::selectObject(dc, created_);
    }
}

BoldFontScope::~BoldFontScope() {
    if (created_ != nullptr) {
        ui::selectObject(dc_, replaced_);
        ui::deleteObject(created_);
    }
}

FontScope::FontScope(ui::DeviceContextHandle dc, int stockFont, uint32_t textColour) : dc_(dc) {
    setStockFont(stockFont);
    setTextColour(textColour);
}

FontScope::FontScope(ui::DeviceContextHandle dc, ui::GdiObjectHandle font, uint32_t textColour) : dc_(dc) {
    setFont(font);
    setTextColour(textColour);
}

FontScope::FontScope(ui::DeviceContextHandle dc, const std::u16string& faceName, uint32_t textColour)
    : dc_(dc) {
    setFaceName(faceName);
    setTextColour(textColour);
}

FontScope::~FontScope() {
    if (fontReplaced_) {
        ui::selectObject(dc_, replaced_);
    }
    if (created_ != nullptr) {
        ui::deleteObject(created_);
    }
    if (colourChanged_) {
        ui::setTextColor(dc_, replacedColour_);
    }
}

void FontScope::setStockFont(int stockFont) { replaceFont(ui::getStockObject(stockFont), false); }

void FontScope::setFont(ui::GdiObjectHandle font) { replaceFont(font, false); }

void FontScope::setFaceName(const std::u16string& faceName) {
    ui::LogFont font;
    if (!ui::getFontDescription(ui::getCurrentFont(dc_), font) || sameFace(font.faceName, faceName)) {
        return;
    }
    font.faceName = faceName;
    replaceFont(ui::createFontIndirect(font), true);
}

// Takes ownership of the font when `made` is true, so a made font that cannot be selected is
// deleted here. Stock and caller's fonts come with false and are never deleted.
void FontScope::replaceFont(ui::GdiObjectHandle font, bool made) {
    if (font == nullptr) {
        return;
    }
    ui::GdiObjectHandle previous = ui::selectObject(dc_, font);
    if (previous == nullptr) {
        if (made) {
            ui::deleteObject(font);
        }
        return;
    }
    // Just the first displaced font is kept: after A gives way to B and B to C, the destructor
    // puts back A.
    if (!fontReplaced_) {
        replaced_ = previous;
        fontReplaced_ = true;
    }
    // The font made before is out of the context now.
    if (created_ != nullptr) {
        ui::deleteObject(created_);
    }
    created_ = made ? font : nullptr;
}

void FontScope::setTextColour(uint32_t colour) {
    if (colour == kKeepColour) {
        return;
    }
    // The same rule as for fonts: the colour found at the first change is the one restored.
    const uint32_t previous = ui::setTextColor(dc_, colour);
    if (!colourChanged_) {
        replacedColour_ = previous;
        colourChanged_ = true;
    }
}

uint32_t FontScope::getTextColour() const { return ui::getTextColor(dc_); }

}  // namespace mfcutil::widgets
