/*
 * Paints the icon pixel by pixel from geometric tests instead of loading a stored image.
 * createMessageBoxIcon picks colours, shape and mark from the flags, then samples the pixels
 * against an outer shape and a smaller inner one, so that the band between them shows as the edge.
 * The mark laid on top is either the cross, sampled in the same way, or a glyph that is drawn once
 * through GDI and read back as coverage. The outer shape's coverage finally becomes the alpha of
 * the pixel.
 */
#include "platform/ui/dialogs/MessageBoxIcon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui {

namespace {

constexpr int32_t kSize = 32;
constexpr int32_t kSamples = 4;  // per pixel and axis, for the edges' coverage

// Filled by position in createMessageBoxIcon, so the order of the fields matters. The glyph is a
// view and needs text that outlives it, such as the literals used there.
struct Look {
    uint32_t fill = 0;  // 0xRRGGBB
    uint32_t edge = 0;
    uint32_t mark = 0;
    bool triangle = false;
    std::u16string_view glyph;  // drawn in the bold dialog font; empty: the cross
};

// How much of the pixel at (x, y) lies where `inside` holds, 0 to 1.
double coverage(int32_t x, int32_t y, const std::function<bool(double, double)>& inside) {
    int32_t hits = 0;
    for (int32_t i = 0; i < kSamples; ++i) {
        for (int32_t j = 0; j < kSamples; ++j) {
            // Samples sit at the centres of a 4 x 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
            // pixel. Eight hits of sixteen give 0.5.
            hits += inside(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples) ? 1 : 0;
        }
    }
    return static_cast<double>(hits) / (kSamples * kSamples);
}

bool inDisc(double x, double y, double radius) {
    const double dx = x - kSize / 2.0;
    const double dy = y - kSize / 2.0;
    return dx * dx + dy * dy <= radius * radius;
}

// A triangle standing on its base, its apex at the top centre, shrunk by `inset`.
bool inTriangle(double x, double y, double inset) {
    // With inset 0 the shape runs from y = 2 to 30 and is 30 wide at the base; with 1.5 it runs
    // from 5 to 28.5 and is 24.6 wide. The sharp apex moves further than the base to keep the
    // border even.
    const double top = 2 + 2 * inset;
    const double bottom = kSize - 2 - inset;
    if (y < top || y > bottom) {
        return false;
    }
    const double half = (y - top) / (bottom - top) * (kSize / 2.0 - 1 - inset * 1.8);
    return std::abs(x - kSize / 2.0) <= half;
}

// The two strokes of a cross within the disc.
bool inCross(double x, double y) {
    const double dx = x - kSize / 2.0;
    const double dy = y - kSize / 2.0;
    const double reach = 7.5;
    const double width = 2.2;
    if (std::abs(dx) > reach || std::abs(dy) > reach) {
        return false;
    }
    // A point's distance from a diagonal is |dx - dy| / sqrt(2), so multiplying the bound by
    // sqrt(2) makes width a true distance: each stroke reaches 2.2 pixels to either side.
    return std::abs(dx - dy) <= width * std::sqrt(2.0) || std::abs(dx + dy) <= width * std::sqrt(2.0);
}

// The glyph's coverage per pixel, from white text drawn on black.
std::vector<double> glyphCoverage(std::u16string_view glyph, bool triangle) {
    std::vector<double> out(static_cast<size_t>(kSize * kSize), 0.0);
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createCompatibleBitmap(dc, kSize, kSize);
    const GdiObject oldBitmap = selectObject(dc, bitmap);
    LogFont request;
    // A negative height asks for the character height without the internal leading.
    request.height = -22;
    request.weight = FW_BOLD;
    const GdiObject font = createFontIndirect(request);
    const GdiObject oldFont = selectObject(dc, font);
    const GdiObject black = createSolidBrush(0x000000);
    fillRect(dc, {0, 0, kSize, kSize}, black);
    setBkMode(dc, TRANSPARENT);
    setTextColor(dc, 0xFFFFFF);
    // The lower top edge moves the centred mark from y = 16.5 to 19, down into the wider part of
    // the triangle.
    Rect place{0, triangle ? 6 : 1, kSize, kSize};
    drawText(dc, glyph, place, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            // One channel is enough, as white text on black has equal channels; 255 becomes full
            // coverage.
            out[static_cast<size_t>(y * kSize + x)] = (getPixel(dc, x, y) & 0xFF) / 255.0;
        }
    }
    // The old objects go back first, because GDI does not delete a font or bitmap properly while
    // it is selected into a device context.
    selectObject(dc, oldFont);
    selectObject(dc, oldBitmap);
    deleteObject(font);
    deleteObject(black);
    deleteObject(bitmap);
    deleteDC(dc);
    return out;
}

// `over` laid over `under` by `alpha`, per channel of 0xRRGGBB.
uint32_t blend(uint32_t under, uint32_t over, double alpha) {
    uint32_t out = 0;
    for (const int shift : {0, 8, 16}) {
        const double a = (under >> shift) & 0xFF;
        const double b = (over >> shift) & 0xFF;
        // Halfway from 0x9E to 0xD8 is 158 + 58 * 0.5 = 187, or 0xBB. An alpha from 0 to 1 keeps
        // the channel within its eight bits.
        out |= static_cast<uint32_t>(std::lround(a + (b - a) * alpha)) << shift;
    }
    return out;
}

}  // namespace

IconHandle createMessageBoxIcon(uint32_t flags) {
    Look look;
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            look = {0xD83A2E, 0x9E1F16, 0xFFFFFF, false, u""};
            break;
        case MB_ICONWARNING:
            look = {0xF7C531, 0xA27B0A, 0x1E1E1E, true, u"!"};
            break;
        case MB_ICONINFORMATION:
            look = {0x2F6FD0, 0x1C4C99, 0xFFFFFF, false, u"i"};
            break;
        case MB_ICONQUESTION:
            look = {0x2F6FD0, 0x1C4C99, 0xFFFFFF, false, u"?"};
            break;
        default:
            return nullptr;
    }
    // The glyph is rendered once for the whole icon; for the cross the vector stays empty and is
    // not indexed below.
    const std::vector<double> glyph =
        look.glyph.empty() ? std::vector<double>() : glyphCoverage(look.glyph, look.triangle);
    std::vector<uint32_t> pixels(static_cast<size_t>(kSize * kSize), 0);
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const double whole = coverage(x, y, [&](double px, double py) {
                return look.triangle ? inTriangle(px, py, 0) : inDisc(px, py, kSize / 2.0 - 1);
            });
            // Pixels outside the shape keep their initial 0, which is fully transparent.
            if (whole <= 0) {
                continue;
            }
            const double body = coverage(x, y, [&](double px, double py) {
                return look.triangle ? inTriangle(px, py, 1.5) : inDisc(px, py, kSize / 2.0 - 2.5);
            });
            // Body is 0 in the border band and 1 well inside, so the colour runs from edge to fill
            // with a smooth step between.
            uint32_t colour = blend(look.edge, look.fill, body);
            const double mark =
                look.glyph.empty() ? coverage(x, y, inCross) : glyph[static_cast<size_t>(y * kSize + x)];
            colour = blend(colour, look.mark, mark);
            // The outline is smoothed by alpha, not by colour: a half-covered pixel gets alpha 128
            // and keeps its colour unscaled.
            const auto alpha = static_cast<uint32_t>(std::lround(whole * 255));
            pixels[static_cast<size_t>(y * kSize + x)] = (alpha << 24) | colour;
        }
    }
    return createIconFromPixels(kSize, kSize, pixels);
}

}  // namespace platform::ui
