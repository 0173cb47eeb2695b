/*
 * Opens fonts for a CSS family list, measures UTF-8 text and plots its glyphs as coverage.
 * fontconfig chooses the font file and FreeType loads it; the id handed out leads to a record with
 * the size, any imitated bold or slant, and caches of advances and images. Measuring and drawing
 * share one layout step, so they place glyphs alike. Fonts on the same file share a FreeType face
 * whose size and transform can change, so the public functions hold one lock throughout. Without
 * both libraries a stateless fallback uses the pixel size as the id and draws plain strokes.
 */
#include "platform/ui/gdi/PageFonts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/os/Utf8.h"

#if defined(QOR_HAVE_FREETYPE) && defined(QOR_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H
#define QOR_PAGE_FONTS 1
#endif

namespace platform::ui::detail {

#ifdef QOR_PAGE_FONTS

namespace {

// A rendered glyph, stored without row padding. left and top are offsets from the pen position on
// the baseline, with top counted upwards.
struct GlyphImage {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> coverage;
};

struct PageFont {
    // Borrowed from PageFonts::faces_ and possibly shared with fonts of other sizes, so it must
    // not be released with this record.
    FT_Face face = nullptr;
    int32_t pixelSize = 16;
    bool embolden = false;  // the family has no face that heavy
    bool slant = false;     // nor one that slanted
    std::string file;
    // Both caches hold for one size and one style only, which is why they sit here and not beside
    // the shared face.
    std::map<FT_UInt, FT_Pos> advances;  // 16.16 pixels
    std::map<FT_UInt, GlyphImage> images;
};

class PageFonts {
public:
    PageFonts() {
        if (FcInit() == FcFalse || FT_Init_FreeType(&library_) != 0) {
            // A null library_ marks the whole object as unusable; open then returns 0, so no font
            // comes into being.
            library_ = nullptr;
        }
    }
    ~PageFonts() {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces still open
        // and their pointers would be dead afterwards.
        for (auto& [key, face] : faces_) {
            FT_Done_Face(face);
        }
        if (library_ != nullptr) {
            FT_Done_FreeType(library_);
        }
    }
    PageFonts(const PageFonts&) = delete;
    PageFonts& operator=(const PageFonts&) = delete;

    // Taken by the free functions below around each use; the methods here do not lock and rely on
    // that.
    std::mutex lock;

    // Builds a fontconfig pattern from the request, takes the best match, loads its face and works
    // out the metrics at the wanted size. Returns 0 on failure, with metrics left untouched.
    uint32_t open(const PageFontRequest& request, PageFontMetrics& metrics) {
        if (library_ == nullptr) {
            return 0;
        }
        FcPattern* pattern = FcPatternCreate();
        // Families are added in list order, which fontconfig takes as the order of preference.
        for (const std::string& family : splitFamilies(request.families)) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        }
        // CSS and fontconfig count weights differently: a CSS 700 becomes fontconfig's 200.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(request.weight, 100, 900)));
        FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, request.pixelSize);
        // Both substitutions have to come before FcFontMatch: they apply the configured aliases
        // and fill in properties the pattern leaves open.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) {
            return 0;
        }
        // The values set here stand when the match lacks the property.
        FcChar8* file = nullptr;
        int index = 0;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // What the configuration makes up for a family without the face: it
        // marks the face to be emboldened or slanted (and names it bold or
        // oblique then).
        FcBool emboldened = FcFalse;
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &emboldened);
        FcMatrix* matrix = nullptr;
        const bool slanted = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                             matrix != nullptr && matrix->xy != 0;
        // The file name belongs to the match, so it is copied before the match is destroyed.
        const std::string path = file != nullptr ? reinterpret_cast<const char*>(file) : "";
        FcPatternDestroy(match);
        FT_Face face = faceOf(path, index);
        if (face == nullptr) {
            return 0;
        }
        auto font = std::make_unique<PageFont>();
        font->face = face;
        font->file = path;
        font->pixelSize = std::clamp(request.pixelSize, 1, 512);
        // A request for 700 answered by a regular face is emboldened when drawn; a request for 500
        // is not, as it lies below 600.
        font->embolden = request.weight >= 600 && (weight < FC_WEIGHT_DEMIBOLD || emboldened == FcTrue);
        font->slant = request.italic && (slant == FC_SLANT_ROMAN || slanted);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font->pixelSize));
        // Font units to pixels. With 1000 units per em, ascender 905, descender -212 and height
        // 1150 at 16 pixels, the ascent is 14.48 or 14, the descent 3.39 or 3 and the gap of 33
        // units 0.53 or 1, giving a line height of 18.
        const double scale = static_cast<double>(font->pixelSize) / face->units_per_EM;
        metrics.ascent = static_cast<int32_t>(std::lround(face->ascender * scale));
        metrics.descent = static_cast<int32_t>(std::lround(-face->descender * scale));
        // The line gap rounded on its own, as browsers add it to the rounded ascent and descent.
        const FT_Long gap = std::max<FT_Long>(0, face->height - (face->ascender - face->descender));
        metrics.lineHeight =
            metrics.ascent + metrics.descent + static_cast<int32_t>(std::lround(gap * scale));
        // Half the ascent stands in when the face has no x or its glyph does not load.
        metrics.xHeight = metrics.ascent / 2;
        const FT_UInt x = FT_Get_Char_Index(face, 'x');
        if (x != 0 && FT_Load_Glyph(face, x, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            // The glyph's height is in 26.6 pixels, so adding 32, half a pixel, before the shift
            // rounds it: 531 gives 8.
            metrics.xHeight = static_cast<int32_t>((face->glyph->metrics.height + 32) >> 6);
        }
        // Ids start at 1, which leaves 0 free to mean failure.
        const uint32_t id = nextId_++;
        fonts_.emplace(id, std::move(font));
        return id;
    }

    // Drops the record and its caches but leaves the face in faces_, so opening the same file
    // again needs no reload. An unknown id does nothing.
    void close(uint32_t id) { fonts_.erase(id); }

    PageFont* find(uint32_t id) {
        const auto found = fonts_.find(id);
        return found != fonts_.end() ? found->second.get() : nullptr;
    }

    // The glyphs of the text with their pen positions in 26.6 pixels.
    std::vector<std::pair<FT_UInt, FT_Pos>> layout(PageFont& font, std::string_view text, FT_Pos& end) {
        std::vector<std::pair<FT_UInt, FT_Pos>> glyphs;
        // Another font on the same face may have set a different size, and both the kerning and
        // the advances below depend on it.
        FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(font.pixelSize));
        FT_Pos pen = 0;  // 16.16
        FT_UInt previous = 0;
        for (size_t i = 0; i < text.size();) {
            const FT_UInt index = FT_Get_Char_Index(font.face, nextUtf8CodePoint(text, i));
            // Index 0 is the missing glyph; there is no kerning against it, but it still gets a
            // place and an advance.
            if (previous != 0 && index != 0 && FT_HAS_KERNING(font.face)) {
                FT_Vector delta{0, 0};
                if (FT_Get_Kerning(font.face, previous, index, FT_KERNING_UNFITTED, &delta) == 0) {
                    // Kerning comes in 26.6 and the pen runs in 16.16, so 10 more fraction bits
                    // are needed. The finer pen keeps small rounding errors from adding up along
                    // the line.
                    pen += delta.x << 10;
                }
            }
            glyphs.emplace_back(index, pen >> 10);
            pen += advance(font, index);
            previous = index;
        }
        end = pen >> 10;
        return glyphs;
    }

    // Renders a glyph on first use and keeps it. The reference stays good while the font is open,
    // since adding to a std::map does not move its entries.
    const GlyphImage& image(PageFont& font, FT_UInt index) {
        const auto found = font.images.find(index);
        if (found != font.images.end()) {
            return found->second;
        }
        // The entry is made before loading, so a glyph that fails stays cached as an empty image:
        // it draws nothing and is not tried again.
        GlyphImage& made = font.images[index];
        FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(font.pixelSize));
        // In 16.16, 0x3333 is about 0.2, so a point 10 pixels above the baseline moves 2 to the
        // right and the baseline itself stays put.
        FT_Matrix slant{0x10000, font.slant ? 0x3333 : 0, 0, 0x10000};
        FT_Set_Transform(font.face, &slant, nullptr);
        if (FT_Load_Glyph(font.face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
            if (font.embolden && font.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                // The strength is in 26.6 pixels: 16 pixels give 48, or three quarters of a pixel,
                // and sizes up to 10 get the minimum of half a pixel.
                FT_Outline_Embolden(&font.face->glyph->outline, std::max<FT_Pos>(32, font.pixelSize * 3));
            }
            if (FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bitmap = font.face->glyph->bitmap;
                made.left = font.face->glyph->bitmap_left;
                made.top = font.face->glyph->bitmap_top;
                made.width = static_cast<int32_t>(bitmap.width);
                made.rows = static_cast<int32_t>(bitmap.rows);
                made.coverage.resize(static_cast<size_t>(made.width) * static_cast<size_t>(made.rows));
                for (int32_t row = 0; row < made.rows; ++row) {
                    // FreeType's rows may be padded, so the source steps by pitch and the copy by
                    // width.
                    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                    std::copy(line, line + made.width, made.coverage.begin() + row * made.width);
                }
            }
        }
        // The face is shared, and other loads, such as that of the x in open, set no transform of
        // their own.
        FT_Set_Transform(font.face, nullptr, nullptr);
        return made;
    }

private:
    // The families of a CSS list, without quotes and blanks about them.
    static std::vector<std::string> splitFamilies(const std::string& list) {
        std::vector<std::string> out;
        size_t start = 0;
        // The <= lets an empty last piece through, which the test below drops. A list such as
        // "Open Sans", serif, with its quotes, gives Open Sans and serif.
        while (start <= list.size()) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) {
                end = list.size();
            }
            std::string family = list.substr(start, end - start);
            const size_t first = family.find_first_not_of(" \t\r\n\"'");
            const size_t last = family.find_last_not_of(" \t\r\n\"'");
            if (first != std::string::npos) {
                out.push_back(family.substr(first, last - first + 1));
            }
            start = end + 1;
        }
        return out;
    }

    // The index is part of the key because one file can hold several faces. Only successes are
    // cached, so a file that failed is tried again next time.
    FT_Face faceOf(const std::string& path, int index) {
        const auto key = std::make_pair(path, index);
        const auto found = faces_.find(key);
        if (found != faces_.end()) {
            return found->second;
        }
        FT_Face face = nullptr;
        // Bitmap-only faces are refused, as the metrics in open rest on units_per_EM, which has
        // meaning only for scalable ones.
        if (path.empty() || FT_New_Face(library_, path.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face)) {
            if (face != nullptr) {
                FT_Done_Face(face);
            }
            return nullptr;
        }
        faces_.emplace(key, face);
        return face;
    }

    // The unhinted advance in 16.16 pixels, as browsers place glyphs.
    static FT_Pos advance(PageFont& font, FT_UInt index) {
        // On a miss the value is read at the face's current size, so the caller must have set this
        // font's size first, as layout does.
        const auto found = font.advances.find(index);
        if (found != font.advances.end()) {
            return found->second;
        }
        FT_Fixed value = 0;
        FT_Get_Advance(font.face, index, FT_LOAD_NO_HINTING, &value);
        if (font.embolden) {
            // Emboldened glyphs are wider, so each advance grows by a 32nd of the size: half a
            // pixel at 16 pixels.
            value += static_cast<FT_Fixed>(font.pixelSize) << 16 >> 5;
        }
        font.advances.emplace(index, value);
        return value;
    }

    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
    std::map<uint32_t, std::unique_ptr<PageFont>> fonts_;
    uint32_t nextId_ = 1;
};

PageFonts& pageFonts() {
    static PageFonts all;
    return all;
}

}  // namespace

uint32_t openPageFont(const PageFontRequest& request, PageFontMetrics& metrics) {
    PageFonts& all = pageFonts();
    std::lock_guard guard(all.lock);
    return all.open(request, metrics);
}

void closePageFont(uint32_t font) {
    PageFonts& all = pageFonts();
    std::lock_guard guard(all.lock);
    all.close(font);
}

int32_t pageTextWidth(uint32_t font, std::string_view text) {
    PageFonts& all = pageFonts();
    std::lock_guard guard(all.lock);
    PageFont* found = all.find(font);
    if (found == nullptr) {
        return 0;
    }
    FT_Pos end = 0;
    all.layout(*found, text, end);
    // Only the total is rounded, from 26.6 to whole pixels: 1000, or 15.625 pixels, gives 16.
    return static_cast<int32_t>((end + 32) >> 6);
}

void drawPageText(uint32_t font, std::string_view text, int32_t x, int32_t baseline,
                  const std::function<void(int32_t, int32_t, uint8_t)>& plot) {
    PageFonts& all = pageFonts();
    // Held while plot runs, and std::mutex is not recursive, so plot must not call any of these
    // font functions.
    std::lock_guard guard(all.lock);
    PageFont* found = all.find(font);
    if (found == nullptr) {
        return;
    }
    FT_Pos end = 0;
    for (const auto& [index, pen] : all.layout(*found, text, end)) {
        const GlyphImage& glyph = all.image(*found, index);
        // The pen is rounded to a whole pixel, so one cached image serves wherever the glyph
        // falls.
        const int32_t x0 = x + static_cast<int32_t>((pen + 32) >> 6) + glyph.left;
        const int32_t y0 = baseline - glyph.top;
        for (int32_t row = 0; row < glyph.rows; ++row) {
            for (int32_t col = 0; col < glyph.width; ++col) {
                const uint8_t coverage = glyph.coverage[static_cast<size_t>(row * glyph.width + col)];
                if (coverage != 0) {
                    plot(x0 + col, y0 + row, coverage);
                }
            }
        }
    }
}

std::string pageFontFile(uint32_t font) {
    PageFonts& all = pageFonts();
    std::lock_guard guard(all.lock);
    const PageFont* found = all.find(font);
    return found != nullptr ? found->file : std::string();
}

#else

// Without FreeType or fontconfig every character is a box half the size wide.
uint32_t openPageFont(const PageFontRequest& request, PageFontMetrics& metrics) {
    // For 20 pixels this gives an ascent of 16, a descent of 4, a line height of 24 and an x
    // height of 10.
    metrics.ascent = request.pixelSize * 4 / 5;
    metrics.descent = request.pixelSize - metrics.ascent;
    metrics.lineHeight = request.pixelSize + request.pixelSize / 5;
    metrics.xHeight = request.pixelSize / 2;
    // The id is the size itself, so nothing has to be kept or closed; the minimum of 1 keeps it
    // from being 0, the failure value.
    return static_cast<uint32_t>(std::max(1, request.pixelSize));
}

void closePageFont(uint32_t) {}

int32_t pageTextWidth(uint32_t font, std::string_view text) {
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        // The call moves i past one character, so count is in characters and not in bytes.
        nextUtf8CodePoint(text, i);
    }
    return count * static_cast<int32_t>(font) / 2;
}

void drawPageText(uint32_t font, std::string_view text, int32_t x, int32_t baseline,
                  const std::function<void(int32_t, int32_t, uint8_t)>& plot) {
    const int32_t size = static_cast<int32_t>(font);
    for (size_t i = 0; i < text.size(); x += size / 2) {
        // A space draws nothing, but continue still runs the loop's step and moves x on.
        if (nextUtf8CodePoint(text, i) == U' ') {
            continue;
        }
        // At size 20 the strokes cover the 12 rows above the baseline, in columns x + 1 and x + 8.
        for (int32_t y = baseline - size * 3 / 5; y < baseline; ++y) {
            plot(x + 1, y, 255);
            plot(x + size / 2 - 2, y, 255);
        }
    }
}

std::string pageFontFile(uint32_t) { return {}; }

#endif

}  // namespace platform::ui::detail
