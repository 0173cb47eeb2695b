/*
 * Turns a tile's number into the rectangle it covers, counting down each column before starting
 * the next and cutting the last column and row at the edge.
 */
#include "mfcutil/widgets/TileGrid.h"

#include <algorithm>

namespace mfcutil::widgets {

namespace {
uint32_t tilesAcross(uint32_t length, uint32_t tile) {
    return tile == 0 ? 0 : length / tile + (length % tile != 0);
}
}  // namespace

uint32_t TileGrid::tileCount(TileSize tile) const {
    return tilesAcross(width_, tile.width) * tilesAcross(height_, tile.height);
}

TileRect TileGrid::tileRect(uint32_t index, TileSize tile) const {
    const uint32_t rows = tilesAcross(height_, tile.height);
    if (rows == 0 || tile.width == 0) {
        return {};
    }
    // With 3 rows, index 7 gives column 2 and row 1.
    const uint32_t column = index / rows;
    const uint32_t row = index % rows;
    const uint32_t left = column * tile.width;
    const uint32_t top = row * tile.height;
    // A left or top edge at or past the end gives size 0, where the unsigned subtraction would
    // wrap.
    return {static_cast<int32_t>(x_ + static_cast<int64_t>(left)),
            static_cast<int32_t>(y_ + static_cast<int64_t>(top)),
            left < width_ ? std::min(width_ - left, tile.width) : 0,
            top < height_ ? std::min(height_ - top, tile.height) : 0};
}

}  // namespace mfcutil::widgets
