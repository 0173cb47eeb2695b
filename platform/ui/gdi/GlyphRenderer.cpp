/*
 * Turns one character into calls of a plot function, one for each pixel of its glyph or of a box
 * standing in for it. The two faces are loaded on first use and kept for the life of the process;
 * drawGlyph picks one, renders under its lock and centres the bitmap in the cell. Whatever fails
 * on the way, from the font file to the single glyph, ends in the box.
 */
#include "platform/ui/gdi/GlyphRenderer.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#ifdef QOR_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace platform::ui::detail {

namespace {

#ifdef QOR_HAVE_FREETYPE
// The regular and bold faces, loaded once; missing files leave boxes.
struct Faces {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
    std::mutex lock;

    Faces() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        regular = load(
            {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"});
        bold = load({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                     "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"});
        // Bold text falls back to the regular face, so both pointers may name the same face and
        // the destructor must release it once only.
        if (bold == nullptr) {
            bold = regular;
        }
    }
    ~Faces() {
        if (bold != nullptr && bold != regular) {
            FT_Done_Face(bold);
        }
        if (regular != nullptr) {
            FT_Done_Face(regular);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    FT_Face load(std::initializer_list<const char*> paths) {
        for (const char* path : paths) {
            std::error_code error;
            FT_Face face = nullptr;
            // The error_code overload of exists does not throw, so a path that cannot be examined
            // counts as missing and the next one is tried.
            if (std::filesystem::exists(path, error) && FT_New_Face(library, path, 0, &face) == 0) {
                return face;
            }
        }
        return nullptr;
    }
};

Faces& faces() {
    static Faces all;
    return all;
}
#endif

// The outline keeps clear of the neighbouring cells. With left 0, top 0, width 8 and ascent 12 it
// spans columns 1 to 5 and rows 3 to 11, its lower edge resting on the baseline.
void drawBox(int32_t left, int32_t top, int32_t width, int32_t ascent,
             const std::function<void(int32_t, int32_t, uint8_t)>& plot) {
    const int32_t right = left + width - 2;
    const int32_t upper = top + 3;
    const int32_t lower = top + ascent;
    for (int32_t x = left + 1; x < right; ++x) {
        plot(x, upper, 255);
        plot(x, lower - 1, 255);
    }
    for (int32_t y = upper; y < lower; ++y) {
        plot(left + 1, y, 255);
        plot(right - 1, y, 255);
    }
}

}  // namespace

bool glyphsFromFont() {
#ifdef QOR_HAVE_FREETYPE
    return faces().regular != nullptr;
#else
    return false;
#endif
}

void drawGlyph(char16_t c, int32_t left, int32_t top, int32_t width, int32_t height, int32_t ascent,
               bool bold, uint32_t color, const std::function<void(int32_t, int32_t, uint8_t)>& plot) {
    (void)color;
    (void)height;
    if (c == u' ' || c == u'\t') {
        return;
    }
#ifdef QOR_HAVE_FREETYPE
    Faces& all = faces();
    FT_Face face = bold ? all.bold : all.regular;
    if (face != nullptr) {
        // Size and glyph slot belong to the shared face, so the lock must last until the bitmap
        // has been read. It is held while plot runs, so plot must not draw glyphs itself.
        std::lock_guard<std::mutex> guard(all.lock);
        // Glyphs are drawn a little smaller than the cell so that neighbours do not touch.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, ascent - 2))) == 0 &&
            FT_Load_Char(face, c, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // A bitmap 6 wide in a cell of 10 starts 2 pixels in. One wider than the cell starts
            // at its left edge, and the column test below cuts off the rest.
            const int32_t x0 = left + std::max(0, (width - static_cast<int32_t>(bitmap.width)) / 2);
            // bitmap_top counts upwards from the baseline, which lies at top + ascent, while y
            // grows downwards.
            const int32_t y0 = top + ascent - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned col = 0; col < bitmap.width && static_cast<int32_t>(col) < width; ++col) {
                    const uint8_t coverage =
                        bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(col)];
                    // Pixels of coverage 0 are passed on too, so plot has to cope with them.
                    plot(x0 + static_cast<int32_t>(col), y0 + static_cast<int32_t>(row), coverage);
                }
            }
            return;
        }
    }
#else
    (void)bold;
#endif
    drawBox(left, top, width, ascent, plot);
}

}  // namespace platform::ui::detail
