#pragma once
// The faces text is measured and drawn with: one sans-serif family whose
// widths match the usual 8-point dialog font at 96 dots per inch (base units
// of 6 by 13 pixels), its bold face, and a wider family for characters the
// first lacks. Advances are the hinted widths of the face at its pixel size,
// with the face's kerning; glyphs are anti-aliased and drawn whole. Without
// FreeType or a font file every character is a box in a cell of 6 by 13
// pixels (7 wide in bold). Not for callers outside platform/ui.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui::detail {

// A font as a LogFont asks for it: `height` above zero is the cell height
// (ascent plus descent), below zero the em height, zero the default (13).
struct FontRequest {
    int32_t height = 0;
    bool bold = false;
    bool italic = false;
};

struct FaceMetrics {
    int32_t height = 13;
    int32_t ascent = 11;
    int32_t descent = 2;
    int32_t internalLeading = 0;
    // The mean advance of the 52 Latin letters, rounded: what dialog base units are made of.
    int32_t averageCharWidth = 6;
    int32_t maxCharWidth = 12;
};

FaceMetrics faceMetrics(const FontRequest& font);

// Where each character of `text` starts, from 0, and where the last ends:
// text.size() + 1 entries, never decreasing.
std::vector<int32_t> glyphPositions(const FontRequest& font, std::u16string_view text);

// Calls `plot` with the coverage (1-255) of each pixel of each glyph of
// `text`, the first character's cell starting at (left, top); `positions`
// as glyphPositions answers them.
void drawGlyphs(const FontRequest& font, std::u16string_view text, const std::vector<int32_t>& positions,
                int32_t left, int32_t top, const std::function<void(int32_t, int32_t, uint8_t)>& plot);

// Whether glyphs are drawn from a font (else as boxes), and the family's file.
bool glyphsFromFont();
std::string faceFile();

}  // namespace platform::ui::detail
