#pragma once
// A viewport rectangle in pixels, as GL_VIEWPORT holds it.

#include <cstdint>
#include <string>

struct Viewport {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    // "((x, y) -> (x + width, y + height))".
    std::u16string toString() const;
    // Scales and moves the current matrix so that drawing into this viewport
    // shows its part of `full`: a picture drawn tile by tile.
    void applyTile(const Viewport& full) const;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};
