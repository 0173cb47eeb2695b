/*
 * Measures and renders text for a FontRequest, through FreeType when it is compiled in and a
 * regular face could be opened, otherwise as fixed-width boxes. One shared Faces object opens the
 * font files on first use and caches glyph bitmaps and metrics by pixel size, bold and italic. Its
 * methods do no locking themselves, so the free functions hold its mutex while they measure or
 * fetch glyphs. glyphPositions turns text into pen offsets; drawGlyphs takes such offsets and
 * passes coverage values to a callback.
 */
#include "platform/ui/gdi/FontFaces.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <tuple>

#ifdef QOR_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#endif

namespace platform::ui::detail {

namespace {

// Stands in for a requested height of 0; being positive, it is read as a cell height, not an em
// size.
constexpr int32_t kDefaultHeight = 13;
constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Without a font: every character a box in a fixed cell.
FaceMetrics boxMetrics(const FontRequest& font) {
    // The requested height and italic flag play no part here; the vertical fields keep the
    // defaults of FaceMetrics.
    FaceMetrics m;
    m.averageCharWidth = font.bold ? 7 : 6;
    m.maxCharWidth = 2 * m.averageCharWidth;
    return m;
}

#ifdef QOR_HAVE_FREETYPE

// One glyph at one size, rendered when first asked for.
struct Glyph {
    FT_Face face = nullptr;
    FT_UInt index = 0;
    int32_t advance = 0;
    // Columns from the pen position to the bitmap's first column; it can be negative when a glyph
    // reaches back over its neighbour.
    int32_t left = 0;
    int32_t top = 0;  // rows above the baseline
    int32_t width = 0;
    int32_t rows = 0;
    // One byte a pixel, 0 to 255, in rows of exactly `width` bytes from the top down. Empty for a
    // space, a tab or a glyph that could not be rendered.
    std::vector<uint8_t> coverage;
};

// The family chosen by measuring Debian's candidates against the dialog
// templates: the first is metric-compatible with the usual dialog font (its
// 52 letters average 5.94 pixels at 11 pixels to the em, 13 high), the
// others are wider and only stand in when it is not installed. The fallback
// family draws characters the chosen one has no glyph for.
constexpr const char* kRegularFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
// Same order of families as the regular list, so the first bold file found normally belongs with
// the regular one; the constructor checks that it does.
constexpr const char* kBoldFiles[] = {
    "/usr/share/wine/fonts/tahomabd.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};
constexpr const char* kFallbackFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
constexpr const char* kFallbackBoldFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};

// Owns the library, the open faces and both caches. Fetching a glyph changes the size and
// transform of a shared FT_Face and overwrites its glyph slot, so callers must hold `lock` around
// metrics(), glyph() and kerning(). The mutex is not recursive, which is why these methods,
// calling one another, never take it.
class Faces {
public:
    Faces() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        regular_ = load(kRegularFiles, &regularFile_);
        // The bold face of the same family as the regular one.
        std::string boldFile;
        bold_ = load(kBoldFiles, &boldFile);
        // A bold file of another family would mix two designs in one dialog. Once it is dropped,
        // primary() answers bold requests with the regular face and glyph() thickens the outline
        // instead.
        if (bold_ != nullptr && regular_ != nullptr &&
            std::string(bold_->family_name) != std::string(regular_->family_name)) {
            FT_Done_Face(bold_);
            bold_ = nullptr;
        }
        fallback_ = load(kFallbackFiles, nullptr);
        fallbackBold_ = load(kFallbackBoldFiles, nullptr);
    }
    ~Faces() {
        // Faces are closed before the library they were opened from, as FT_Done_FreeType would
        // otherwise destroy them and leave these pointers dangling.
        for (FT_Face face : {regular_, bold_, fallback_, fallbackBold_}) {
            if (face != nullptr) {
                FT_Done_Face(face);
            }
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    std::mutex lock;

    // Can be asked without the lock, because regular_ is set in the constructor and not changed
    // afterwards.
    bool usable() const { return regular_ != nullptr; }
    const std::string& file() const { return regularFile_; }

    // The face of the request (bold made by emboldening when the family has none).
    FT_Face primary(const FontRequest& font) const {
        return font.bold && bold_ != nullptr ? bold_ : regular_;
    }

    // Pixels to the em: a cell height is shared out as the face's ascent and descent are.
    int32_t pixelsPerEm(const FontRequest& font) {
        // The regular face is measured even for a bold request, so both weights of one request get
        // the same em size.
        const FT_Face face = regular_;
        const int32_t cell = font.height == 0 ? kDefaultHeight : font.height;
        // A negative height is the em size itself: -11 gives 11. A positive one covers ascent plus
        // descent: with 1000 units to the em and 1200 for ascent plus descent, 13 gives 13 * 1000
        // / 1200 = 10.83, rounded to 11.
        if (cell < 0) {
            return std::clamp(-cell, 1, 400);
        }
        const auto [ascent, descent] = designAscentDescent(face);
        return std::clamp(static_cast<int32_t>(std::lround(static_cast<double>(cell) * face->units_per_EM /
                                                           (ascent + descent))),
                          1, 400);
    }

    FaceMetrics metrics(const FontRequest& font) {
        // Keyed by em size, not by requested height, so heights that come to the same size, such
        // as 13 and -11 in the example above, share an entry.
        const auto key = std::make_tuple(pixelsPerEm(font), font.bold, font.italic);
        const auto found = metrics_.find(key);
        if (found != metrics_.end()) {
            return found->second;
        }
        const FT_Face face = primary(font);
        const int32_t ppem = std::get<0>(key);
        const auto [ascent, descent] = designAscentDescent(face);
        FaceMetrics m;
        // Ascent and descent are rounded separately and then added, so the height may differ by a
        // pixel from the cell asked for. At 11 pixels to the em, 1000 and 200 units of 1000 give
        // 11 and 2, a height of 13 with 2 of internal leading.
        m.ascent = static_cast<int32_t>(std::lround(static_cast<double>(ascent) * ppem / face->units_per_EM));
        m.descent =
            static_cast<int32_t>(std::lround(static_cast<double>(descent) * ppem / face->units_per_EM));
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - ppem);
        int32_t letters = 0;
        for (const char16_t* c = kLetters; *c != 0; ++c) {
            letters += glyph(font, *c).advance;
        }
        // The sum over 52 letters, divided by 52 and rounded to nearest in integers: 309 / 26 is
        // 11, and (11 + 1) / 2 is 6, for a true mean of 5.94.
        m.averageCharWidth = (letters / 26 + 1) / 2;
        m.maxCharWidth =
            std::max(m.averageCharWidth,
                     static_cast<int32_t>(std::lround(static_cast<double>(face->max_advance_width) * ppem /
                                                      face->units_per_EM)));
        metrics_.emplace(key, m);
        return m;
    }

    // The glyph of `c`, from the fallback family when the chosen one lacks it.
    const Glyph& glyph(const FontRequest& font, char16_t c) {
        const int32_t ppem = pixelsPerEm(font);
        const auto key = std::make_tuple(ppem, font.bold, font.italic, c);
        const auto found = glyphs_.find(key);
        if (found != glyphs_.end()) {
            return found->second;
        }
        // The entry exists before it is filled, so a glyph that fails to load stays cached with no
        // advance and no pixels and is not tried again. The reference remains valid as the map
        // grows.
        Glyph& made = glyphs_[key];
        FT_Face face = primary(font);
        FT_UInt index = FT_Get_Char_Index(face, c);
        // Index 0 means the face has no glyph for the character. If the fallback lacks it too,
        // index 0 of the chosen face is kept, which draws that face's missing-glyph shape.
        if (index == 0) {
            const FT_Face other = font.bold && fallbackBold_ != nullptr ? fallbackBold_ : fallback_;
            const FT_UInt there = other != nullptr ? FT_Get_Char_Index(other, c) : 0;
            if (there != 0) {
                face = other;
                index = there;
            }
        }
        made.face = face;
        made.index = index;
        // Italic is slanted by a fifth of the height, as a face without italics is.
        FT_Matrix slant{0x10000, font.italic ? 0x3333 : 0, 0, 0x10000};
        // The matrix is in 16.16 fixed point: 0x10000 is 1 and 0x3333 about 0.2, so a point 10
        // pixels above the baseline moves 2 to the right. It must be set before FT_Load_Glyph,
        // which applies it to the outline.
        FT_Set_Transform(face, &slant, nullptr);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) == 0 &&
            // The outlines, not the embedded one-bit strikes, hinted lightly (only
            // vertically) so that advances stay the design widths rounded.
            FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
            // Only a face that is not itself bold is thickened. The strength is in 1/64 pixel, so
            // 1 << 6 is one pixel; it widens the outline but not the slot's advance, hence the
            // extra 1 added below.
            if (font.bold && face != bold_ && face != fallbackBold_) {
                FT_Outline_Embolden(&face->glyph->outline, 1 << 6);
            }
            // Advances are in 1/64 pixel, and adding 32 before the shift rounds to nearest: 350
            // (5.47 pixels) gives 5, 352 (5.5) gives 6.
            made.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6) +
                           (font.bold && face != bold_ && face != fallbackBold_ ? 1 : 0);
            if (c != u' ' && c != u'\t' && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                made.left = face->glyph->bitmap_left;
                made.top = face->glyph->bitmap_top;
                made.width = static_cast<int32_t>(bitmap.width);
                made.rows = static_cast<int32_t>(bitmap.rows);
                // The pixels are copied because the face's slot is reused by the next load. The
                // source rows are `pitch` bytes apart and may carry padding; the copy has none.
                made.coverage.resize(static_cast<size_t>(made.width) * static_cast<size_t>(made.rows));
                const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
                for (int32_t row = 0; row < made.rows; ++row) {
                    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                    for (int32_t col = 0; col < made.width; ++col) {
                        // One-bit rows hold eight pixels a byte, leftmost in the highest bit:
                        // column 10 is bit 5 of byte 1. They are widened to 0 or 255 so that
                        // drawing sees one format.
                        made.coverage[static_cast<size_t>(row * made.width + col)] =
                            mono ? (((line[col / 8] >> (7 - col % 8)) & 1) != 0 ? 255 : 0) : line[col];
                    }
                }
            }
        }
        FT_Set_Transform(face, nullptr, nullptr);
        return made;
    }

    // The kerning between two neighbours drawn from the same face, in whole pixels.
    int32_t kerning(const FontRequest& font, const Glyph& left, const Glyph& right) {
        // Glyph indexes mean something only within their own face, so a pair split between the
        // chosen and fallback faces gets no kerning.
        if (left.face != right.face || left.index == 0 || right.index == 0 || !FT_HAS_KERNING(left.face)) {
            return 0;
        }
        // The face may have been left at another size by a different request, and the kerning
        // distance is scaled to the current size.
        FT_Set_Pixel_Sizes(left.face, 0, static_cast<FT_UInt>(pixelsPerEm(font)));
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(left.face, left.index, right.index, FT_KERNING_DEFAULT, &delta) != 0) {
            return 0;
        }
        return static_cast<int32_t>((delta.x + 32) >> 6);
    }

private:
    // Returns the first file that exists and opens as a font, or null; `chosen` is written only on
    // success. The error_code overload keeps a failed lookup from throwing.
    FT_Face load(std::span<const char* const> paths, std::string* chosen) {
        for (const char* path : paths) {
            std::error_code error;
            FT_Face face = nullptr;
            if (library_ != nullptr && std::filesystem::exists(path, error) &&
                FT_New_Face(library_, path, 0, &face) == 0) {
                if (chosen != nullptr) {
                    *chosen = path;
                }
                return face;
            }
        }
        return nullptr;
    }

    // The face's ascent and descent in font units, as the platform's metrics take them.
    static std::pair<int32_t, int32_t> designAscentDescent(FT_Face face) {
        // The Windows ascent and descent of the OS/2 table are preferred. They are skipped when
        // their sum is 0, as pixelsPerEm divides by it. The general descender is negative below
        // the baseline, so it is negated to match.
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
            return {os2->usWinAscent, os2->usWinDescent};
        }
        return {face->ascender, -face->descender};
    }

    FT_Library library_ = nullptr;
    FT_Face regular_ = nullptr;
    FT_Face bold_ = nullptr;
    FT_Face fallback_ = nullptr;
    FT_Face fallbackBold_ = nullptr;
    std::string regularFile_;
    std::map<std::tuple<int32_t, bool, bool>, FaceMetrics> metrics_;
    std::map<std::tuple<int32_t, bool, bool, char16_t>, Glyph> glyphs_;
};

// Built on the first call, with initialisation that the language makes thread-safe, and kept until
// the program ends.
Faces& faces() {
    static Faces all;
    return all;
}

#endif

// Outlines a box inside the cell, leaving a column free on the left and two on the right: a width
// of 6 covers columns left + 1 to left + 3. Rows run from top + 3 to the one just above the
// baseline. Corners are plotted twice, so `plot` must accept a repeated pixel.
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
    return faces().usable();
#else
    return false;
#endif
}

std::string faceFile() {
#ifdef QOR_HAVE_FREETYPE
    return faces().file();
#else
    return {};
#endif
}

FaceMetrics faceMetrics(const FontRequest& font) {
#ifdef QOR_HAVE_FREETYPE
    Faces& all = faces();
    if (all.usable()) {
        std::lock_guard<std::mutex> guard(all.lock);
        return all.metrics(font);
    }
#endif
    return boxMetrics(font);
}

// Returns one more entry than there are characters: entry i is where character i starts, and the
// last is the total width. Empty text gives a single 0.
std::vector<int32_t> glyphPositions(const FontRequest& font, std::u16string_view text) {
    std::vector<int32_t> positions(text.size() + 1, 0);
#ifdef QOR_HAVE_FREETYPE
    Faces& all = faces();
    if (all.usable()) {
        std::lock_guard<std::mutex> guard(all.lock);
        int32_t x = 0;
        const Glyph* previous = nullptr;
        for (size_t i = 0; i < text.size(); ++i) {
            const Glyph& g = all.glyph(font, text[i]);
            if (previous != nullptr) {
                x += all.kerning(font, *previous, g);
                // Kerning moves the start already stored for this character. With advances 7 and 6
                // and a kerning of -1, entry 1 is first 7, then 6, and the text ends at 12.
                positions[i] = x;
            }
            x += g.advance;
            positions[i + 1] = x;
            previous = &g;
        }
        return positions;
    }
#endif
    const int32_t width = boxMetrics(font).averageCharWidth;
    for (size_t i = 0; i < text.size(); ++i) {
        positions[i + 1] = positions[i] + width;
    }
    return positions;
}

void drawGlyphs(const FontRequest& font, std::u16string_view text, const std::vector<int32_t>& positions,
                int32_t left, int32_t top, const std::function<void(int32_t, int32_t, uint8_t)>& plot) {
    // Fetched before the lock is taken below, because faceMetrics locks the same mutex and would
    // deadlock inside it.
    const FaceMetrics metrics = faceMetrics(font);
#ifdef QOR_HAVE_FREETYPE
    Faces& all = faces();
    if (all.usable()) {
        std::vector<const Glyph*> glyphs;
        {
            // The lock covers just the glyph lookup. Finished glyphs are neither changed nor
            // erased, so they can be read after it is released, and `plot` runs without it and may
            // itself measure text.
            std::lock_guard<std::mutex> guard(all.lock);
            for (char16_t c : text) {
                glyphs.push_back(&all.glyph(font, c));  // a std::map keeps its elements where they are
            }
        }
        const int32_t baseline = top + metrics.ascent;
        for (size_t i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const Glyph& g = *glyphs[i];
            const int32_t x0 = left + positions[i] + g.left;
            // Glyph rows count down from the top: with `top` 10, an ascent of 11 and a glyph
            // rising 8 rows, the baseline is 21 and the first row is 13.
            const int32_t y0 = baseline - g.top;
            for (int32_t row = 0; row < g.rows; ++row) {
                for (int32_t col = 0; col < g.width; ++col) {
                    const uint8_t coverage = g.coverage[static_cast<size_t>(row * g.width + col)];
                    if (coverage != 0) {
                        plot(x0 + col, y0 + row, coverage);
                    }
                }
            }
        }
        return;
    }
#endif
    // A box needs the next position too, for its width, so a character without a following entry
    // is not drawn. Spaces and tabs take up width but get no box.
    for (size_t i = 0; i < text.size() && i + 1 < positions.size(); ++i) {
        if (text[i] != u' ' && text[i] != u'\t') {
            drawBox(left + positions[i], top, positions[i + 1] - positions[i], metrics.ascent, plot);
        }
    }
}

}  // namespace platform::ui::detail
