#pragma once
// The add-in's data area in a host operation record, as tests place it: the
// byte ranges of each of the four layouts in order, written out here rather
// than taken from the binding, so a wrong range in the binding shows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "standins/mastercam/Records.h"

namespace qortest {

struct DataAreaPiece {
    size_t offset;
    size_t length;
};

inline const std::vector<DataAreaPiece>& dataAreaPieces(int layout) {
    static const std::vector<DataAreaPiece> layouts[4] = {
        {{7180, 3000}, {6224, 470}, {6736, 147}, {2952, 168}, {2880, 40}, {2816, 64}, {2152, 6}},
        {{6224, 470}, {6736, 147}, {2952, 168}, {2880, 40}, {2816, 64}, {2152, 6}},
        {{6224, 470}, {6736, 147}, {3160, 96}, {2952, 168}, {2880, 40}, {2816, 64}, {2152, 6}},
        {{6224, 470},
         {6736, 147},
         {3864, 128},
         {3160, 96},
         {2952, 168},
         {2880, 40},
         {2816, 64},
         {2152, 6},
         {1976, 128}},
    };
    return layouts[layout >= 0 && layout <= 3 ? layout : 0];
}

// Writes `data` into the record's pieces of `layout`, as a build that used the
// layout stored it; bytes beyond the layout's pieces are dropped.
inline void placeDataArea(mastercam::operation& record, int layout, std::span<const uint8_t> data) {
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (const DataAreaPiece& piece : dataAreaPieces(layout)) {
        const size_t count = std::min(piece.length, data.size());
        std::memcpy(bytes + piece.offset, data.data(), count);
        data = data.subspan(count);
    }
}

}  // namespace qortest
