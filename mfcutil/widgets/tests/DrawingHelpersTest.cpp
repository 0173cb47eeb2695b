/*
 * Checks drawing helpers on plain values, without a window or device context: cutting an area into
 * tiles, shifting a colour's lightness and saturation, and coding a Windows version as a small
 * number. The tests share no state. The colour and version checks run through tables and print the
 * input of a failing row.
 */
#include <gtest/gtest.h>

#include "base/system/WindowsVersion.h"
#include "mfcutil/widgets/ColourModel.h"
#include "mfcutil/widgets/DrawingScopes.h"
#include "mfcutil/widgets/TileGrid.h"

using namespace mfcutil::widgets;

namespace {

TEST(TileGrid, CutsDownEachColumnWithNarrowerEdges) {
    const TileGrid grid(7, 9, 250, 130);
    const TileSize tile{100, 100};
    // A width of 250 gives three columns and a height of 130 two rows. Tiles are numbered down a
    // column first, so tile 4 is column 2, row 0: x is 7 + 200 = 207, with the remaining 50 as its
    // width.
    EXPECT_EQ(grid.tileCount(tile), 6u);
    EXPECT_EQ(grid.tileRect(0, tile), (TileRect{7, 9, 100, 100}));
    EXPECT_EQ(grid.tileRect(1, tile), (TileRect{7, 109, 100, 30}));
    EXPECT_EQ(grid.tileRect(4, tile), (TileRect{207, 9, 50, 100}));
    EXPECT_EQ(grid.tileRect(5, tile), (TileRect{207, 109, 50, 30}));
    // Past the last tile nothing is left.
    EXPECT_EQ(grid.tileRect(6, tile).width, 0u);
    // An exact multiple of the tile size adds no empty extra column.
    EXPECT_EQ(TileGrid(0, 0, 200, 100).tileCount(tile), 2u);
    EXPECT_EQ(TileGrid(0, 0, 0, 100).tileCount(tile), 0u);
}

TEST(ColourModel, AdjustsLightnessAndSaturationKeepingTheHue) {
    struct Case {
        uint32_t colour;
        int32_t lightness, saturation;
        uint32_t expected;
    };
    // Red is the low byte of a colour. Lightness 50 goes half the way to white: 128 + 127 / 2 =
    // 191.5, expected as 191 (BF).
    const Case cases[] = {
        {0x00336699, 100, 0, 0x00FFFFFF}, {0x00336699, -100, 0, 0x00000000}, {0x00808080, 0, 0, 0x00808080},
        {0x00808080, 50, 0, 0x00BFBFBF},  {0x000000FF, 0, 0, 0x000000FF},    {0x0000FF00, 0, 0, 0x0000FF00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adjustColor(c.colour, c.lightness, c.saturation), c.expected) << std::hex << c.colour;
    }
    // Unchanged up to rounding.
    const uint32_t same = adjustColor(0x00336699, 0, 0);
    for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(double((same >> shift) & 0xFF), double((0x00336699u >> shift) & 0xFF), 2.0);
    }
    // A grey has hue 0: saturating it tints it red.
    const uint32_t tinted = adjustColor(0x00808080, 0, 50);
    EXPECT_GT(tinted & 0xFF, (tinted >> 8) & 0xFF);
    EXPECT_EQ((tinted >> 8) & 0xFF, (tinted >> 16) & 0xFF);
    // The hue is the low byte, with the full circle scaled to 255: 240 / 360 * 255 = 170.
    EXPECT_EQ(rgbToHls(0x00FF0000) & 0xFF, 170u);  // blue at 240 degrees
    EXPECT_EQ(hlsToRgb(rgbToHls(0x000000FF)), 0x000000FFu);
}

}  // namespace

namespace {

TEST(MenuLookVersion, CodesEachSystemOfTheRecord) {
    struct Case {
        uint32_t platformId, major, minor;
        int32_t expected;
    };
    // On platform 2, versions 4.0, 5.0 and 5.1 have their own codes, while 5.2, 10.0 and 3.51 all
    // give 5.
    const Case cases[] = {
        {0, 3, 10, 1}, {1, 4, 0, 2}, {1, 4, 10, 3}, {1, 4, 90, 4}, {2, 4, 0, 6},
        {2, 5, 0, 7},  {2, 5, 1, 8}, {2, 5, 2, 5},  {2, 10, 0, 5}, {2, 3, 51, 5},
    };
    for (const Case& c : cases) {
        WindowsVersionRecord record;
        record.platformId = c.platformId;
        record.majorVersion = c.major;
        record.minorVersion = c.minor;
        EXPECT_EQ(menuLookWindowsVersionOf(record), c.expected)
            << c.platformId << ' ' << c.major << '.' << c.minor;
    }
    EXPECT_EQ(getMenuLookWindowsVersion(), 5);
    EXPECT_FALSE(isInDockedControlBar(nullptr));
}

}  // namespace
