#pragma once
// Fonts of web pages: a CSS family list ("DejaVu Sans", Arial, sans-serif),
// a pixel size, a weight and a slant, matched to an installed face by
// fontconfig as the desktop's browsers match them, measured with the face's
// unhinted advances and drawn anti-aliased. Not for callers outside
// platform/ui.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::ui::detail {

struct PageFontRequest {
    std::string families;  // as CSS writes them, comma-separated, quoted or not
    int32_t pixelSize = 16;
    int32_t weight = 400;  // 100 to 900
    bool italic = false;
};

struct PageFontMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t lineHeight = 0;  // ascent, descent and the face's line gap
    int32_t xHeight = 0;
};

// A font for the request; 0 when no face can be opened (FreeType or
// fontconfig missing, no font installed).
uint32_t openPageFont(const PageFontRequest& request, PageFontMetrics& metrics);
void closePageFont(uint32_t font);
// The advance of UTF-8 text; invalid bytes count as U+FFFD.
int32_t pageTextWidth(uint32_t font, std::string_view text);
// Calls `plot` with the coverage (1-255) of each pixel of the text's glyphs,
// the pen starting at `x` on the baseline `baseline`.
void drawPageText(uint32_t font, std::string_view text, int32_t x, int32_t baseline,
                  const std::function<void(int32_t, int32_t, uint8_t)>& plot);
// The file of the face a font was matched to (what a test compares against).
std::string pageFontFile(uint32_t font);

}  // namespace platform::ui::detail
