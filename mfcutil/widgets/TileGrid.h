#pragma once
// A rectangle cut into tiles of one size, numbered down the first column, then
// down the next; the last column and row may be narrower than a full tile.

#include <cstdint>

namespace mfcutil::widgets {

struct TileSize {
    uint32_t width = 1;  // neither is 0
    uint32_t height = 1;
};

struct TileRect {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const TileRect&, const TileRect&) = default;
};

class TileGrid {
public:
    TileGrid(int32_t x, int32_t y, uint32_t width, uint32_t height)
        : x_(x), y_(y), width_(width), height_(height) {}

    uint32_t tileCount(TileSize tile) const;
    TileRect tileRect(uint32_t index, TileSize tile) const;

private:
    int32_t x_;
    int32_t y_;
    uint32_t width_;
    uint32_t height_;
};

}  // namespace mfcutil::widgets
