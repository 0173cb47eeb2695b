// The simulation's stock mesh (an STL file of either form): any file gives
// whole triangles or a refusal with a reason; the triangles that serve as a
// stock fill a height map over their box without harm, from the bottom up to
// no higher than the mesh's top (within rounding).

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"
#include "standins/xqsimulation/HeightMap.h"
#include "standins/xqsimulation/Stock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("stock.stl", fuzz::text(data, size)));
    std::vector<Vector3D> corners;
    try {
        corners = xqs::readStockMesh(path);
    } catch (const std::runtime_error& refused) {
        fuzz::check(refused.what()[0] != '\0', "a refusal without a reason");
        return 0;
    }
    fuzz::check(corners.size() % 3 == 0, "a triangle is not whole");
    xqs::Stock stock;
    try {
        stock = xqs::Stock::mesh(corners);
    } catch (const std::invalid_argument&) {
        return 0;  // no volume, or a coordinate that is no number
    }
    const Vector3D& low = stock.getMinimum();
    const Vector3D& high = stock.getMaximum();
    xqs::GridFrame frame;
    frame.columns = 8;
    frame.rows = 8;
    frame.x0 = low.x;
    frame.y0 = low.y;
    frame.dx = (high.x - low.x) / frame.columns;
    frame.dy = (high.y - low.y) / frame.rows;
    frame.bottom = low.z;
    frame.top = high.z;
    if (!(frame.dx > 0 && frame.dy > 0 && std::isfinite(frame.dx) && std::isfinite(frame.dy))) {
        return 0;  // a box too wide for a grid of doubles
    }
    xqs::HeightMap map(frame);
    const std::atomic<bool> stop{false};
    fuzz::check(stock.fill(map, 0, frame.rows, stop) == frame.rows, "the stock did not fill every row");
    // Heights are floats interpolated in the triangles: a rounding's room beyond the box.
    const double room = 1e-5 * (std::fabs(low.z) + std::fabs(high.z) + (high.z - low.z));
    for (int j = 0; j < frame.rows; ++j) {
        for (int i = 0; i < frame.columns; ++i) {
            const double height = map.at(i, j);
            fuzz::check(height >= low.z - room && height <= high.z + room, "a height outside the mesh's box");
        }
    }
    return 0;
}
