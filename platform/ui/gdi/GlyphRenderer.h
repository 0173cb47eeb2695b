#pragma once
// Drawing one character into a cell of the fixed text metric: with FreeType
// and a font file where both are there, else as a box. Not for callers
// outside platform/ui.

#include <cstdint>
#include <functional>

namespace platform::ui::detail {

// Calls `plot` with the coverage (0-255) of each pixel of the glyph of `c`
// in the cell whose top left is (left, top).
void drawGlyph(char16_t c, int32_t left, int32_t top, int32_t width, int32_t height, int32_t ascent,
               bool bold, uint32_t color, const std::function<void(int32_t, int32_t, uint8_t)>& plot);

// Whether glyphs are drawn from a font (else as boxes).
bool glyphsFromFont();

}  // namespace platform::ui::detail
