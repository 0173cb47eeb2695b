/*
 * Draws tools into off-screen bitmaps and checks the pixels, since the exact image is not fixed.
 * toolOfType builds a sample tool, render turns it into an image with the frame and size used to
 * draw it, and the gallery converts tool heights into pixel rows to measure height, width, colour
 * and symmetry. The gallery also leaves a PNG of each tool under the build folder. The other tests
 * cover the frame, a repeated render and the caller's OpenGL context.
 */
#include "qor/opengl/ToolPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "TestPaths.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/gl/Wgl.h"

namespace {

using namespace platform::ui;

// Both the picture's side and the scale of the gallery's measurements: the frame's extent spans
// this many pixels.
constexpr int kSize = 256;

// The match is exact, so even a faintly shaded edge pixel counts as ink.
bool white(uint32_t pixel) { return pixel == 0xFFFFFF; }

// A tool of each kind with its kind's typical dimensions: diameter 10, flute
// 20, shoulder 30, shaft 10, stickout 50.
NCTool toolOfType(int32_t type) {
    NCTool t;
    t.type = type;
    t.diameter = 10;
    t.fluteLength = 20;
    t.shoulderLength = 30;
    t.shaftDiameter = 10;
    t.bodyLength = 60;
    t.stickout = 50;
    // Each case overrides the common dimensions only where its shape needs it; a kind without a
    // case keeps them as they are.
    switch (type) {
        case TOOL_DRILL:
        case TOOL_SPOT_DRILL:
            t.taperAngle = 118;
            break;
        case TOOL_CENTER_DRILL:
            t.taperAngle = 118;
            t.tipDiameter = 3;
            t.pilotLength = 4;
            t.countersinkAngle = 60;
            break;
        case TOOL_BALL_END_MILL:
        case TOOL_LOLLIPOP_MILL:
            // Half the diameter of 10, so the corner is a full ball.
            t.cornerRadius = 5;
            t.shaftDiameter = 6;
            break;
        case TOOL_BULL_NOSE_END_MILL:
        case TOOL_RADIUS_MILL:
        case TOOL_SLOT_MILL:
            t.cornerRadius = 2;
            t.shaftDiameter = 6;
            break;
        case TOOL_CHAMFER_MILL:
        case TOOL_COUNTER_SINK:
            t.taperAngle = 90;
            t.tipDiameter = 2;
            break;
        case TOOL_FACE_MILL:
            t.taperAngle = 45;
            break;
        case TOOL_DOVETAIL_MILL:
        case TOOL_BORING_BAR:
            t.taperAngle = 45;
            t.cornerRadius = 0.5;
            // The flute ends at height 3 here, so the gallery looks for the cutting colour much
            // lower than on the other kinds.
            t.fluteLength = 3;
            t.shaftDiameter = 4;
            break;
        case TOOL_TAPERED_MILL:
            t.taperAngle = 5;
            t.diameter = 4;
            t.cornerRadius = 1;
            break;
        case TOOL_TAP_RIGHT_HAND:
        case TOOL_TAP_LEFT_HAND:
            t.taperAngle = 90;
            t.cornerRadius = 0.5;
            break;
        case TOOL_REAMER:
            t.tipDiameter = 8;
            break;
        default:
            break;
    }
    return t;
}

// The pixels together with the frame and tool size needed to turn heights into rows.
struct Rendered {
    PixelImage image;
    ToolPicture::Frame frame;
    Vector3D size;
};

Rendered render(const NCTool& tool, const std::string& name) {
    ToolPicture picture(tool);
    OffscreenBitmap bitmap;
    // An ASSERT would not compile in a function that returns a value, so a failure here is
    // recorded and the function goes on.
    EXPECT_TRUE(picture.render(bitmap, {kSize, kSize})) << name;
    Surface surface;
    getSurface(bitmap.dc, surface);
    Rendered r{imageOfSurface(surface), picture.frame(), picture.getTool().getExtents(ZONE_HOLDER)};
    const auto folder = std::filesystem::path(QOR_BINARY_DIR) / "test-artifacts" / "tool-pictures";
    std::filesystem::create_directories(folder);
    // writePng returns an error text; empty means the file was written.
    EXPECT_EQ(writePng((folder / (name + ".png")).string(), r.image), "");
    return r;
}

TEST(ToolPicture, TheFrameFollowsTheToolsSize) {
    NCTool mill = toolOfType(TOOL_FLAT_END_MILL);
    const ToolPicture::Frame frame = ToolPicture(mill).frame();
    // The stickout of 50 is the largest dimension and sets the extent. A tool without dimensions
    // gets 0.001 instead of 0, so a scale that divides by the extent stays finite.
    EXPECT_DOUBLE_EQ(frame.extent, 50);
    EXPECT_DOUBLE_EQ(frame.chordTolerance, 0.1);
    EXPECT_EQ(frame.slices, 16u);
    EXPECT_DOUBLE_EQ(ToolPicture(NCTool()).frame().extent, 0.001);
}

TEST(ToolPicture, ATwoToolPictureIsRefusedAndAnEmptyToolIsWhite) {
    ToolPicture picture(NCTool{});
    OffscreenBitmap bitmap;
    ASSERT_TRUE(picture.render(bitmap, {64, 64}));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(bitmap.getPixel(x, y), 0xFFFFFFu) << x << "," << y;
    // The marked pixel shows that the second render, into the same bitmap, returns false without
    // touching the picture.
    bitmap.setPixel(0, 0, 0x123456);
    EXPECT_FALSE(picture.render(bitmap, {64, 64}));
    EXPECT_EQ(bitmap.getPixel(0, 0), 0x123456u);
}

TEST(ToolPicture, RenderingLeavesTheCallersContextCurrent) {
    OffscreenBitmap own;
    ASSERT_TRUE(own.create(nullptr, {8, 8}, 24));
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    request.colorBits = 24;
    ASSERT_TRUE(setPixelFormat(own.dc, choosePixelFormat(own.dc, request), &request));
    GLContextHandle context = wglCreateContext(own.dc);
    // Rendering has to make another context current for a while; this pair must be current again
    // when it returns.
    ASSERT_TRUE(wglMakeCurrent(own.dc, context));
    OffscreenBitmap bitmap;
    ASSERT_TRUE(ToolPicture(toolOfType(TOOL_FLAT_END_MILL)).render(bitmap, {32, 32}));
    EXPECT_EQ(wglGetCurrentDC(), own.dc);
    EXPECT_EQ(wglGetCurrentContext(), context);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
}

// Every kind, and a custom profile, drawn for a person to look at under the build
// folder and checked by its structure.
TEST(ToolPicture, GalleryOfEveryKind) {
    std::vector<std::pair<std::string, NCTool>> tools;
    for (int32_t type = 0; type <= 20; ++type)
        tools.emplace_back("type-" + std::to_string(type), toolOfType(type));
    NCTool custom = toolOfType(TOOL_CUSTOM_PROFILE);
    // Points are radius, then height. The element with four numbers fits an arc about (2, 3): its
    // end (5, 3) and the point before it (2, 0) both lie 3 from there.
    custom.customProfile = {ProfileElement(0, 0),  ProfileElement(2, 0),  ProfileElement(5, 3, 2, 3),
                            ProfileElement(5, 25), ProfileElement(3, 30), ProfileElement(3, 50)};
    tools.emplace_back("custom-profile", custom);

    for (const auto& [name, tool] : tools) {
        const Rendered r = render(tool, name);
        ASSERT_EQ(r.image.width, kSize);
        ASSERT_EQ(r.image.height, kSize);
        EXPECT_TRUE(white(r.image.at(0, 0)) && white(r.image.at(kSize - 1, 0)) &&
                    white(r.image.at(0, kSize - 1)) && white(r.image.at(kSize - 1, kSize - 1)))
            << name;
        // An unspecified tool has no shape to measure, so only its image size and corners are
        // checked.
        if (tool.type == TOOL_UNSPECIFIED)
            continue;
        const double e = r.frame.extent;
        // Rows with ink, and the width of the ink at a height of the tool.
        int first = kSize, last = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (!white(r.image.at(x, y))) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        // Ink height in pixels is the tool's length scaled by kSize / extent; two pixels are
        // allowed for rounding at the ends.
        EXPECT_NEAR(last - first + 1, r.size.z / e * kSize, 2) << name;
        // The tool stands centred: height z is this row from the top.
        auto rowOf = [&](double z) {
            // Rows count downwards while z counts upwards, hence the minus. With a length and
            // extent of 50, height 12 gives 128 + 13 / 50 * 256 = 194.56, row 195.
            return static_cast<int>(std::lround(kSize / 2.0 - (z - r.size.z / 2) / e * kSize));
        };
        auto inkWidth = [&](int row) {
            // Starting values are reversed so that the first inked pixel replaces both. A row
            // without ink gives -256, which fails the width check instead of passing as a narrow
            // tool.
            int left = kSize, right = -1;
            for (int x = 0; x < kSize; ++x)
                if (!white(r.image.at(x, row))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            return right - left + 1;
        };
        // Kinds left out need not show their full diameter at height 12; a dovetail mill's flute,
        // for one, ends at 3.
        const bool fullWidthAtMidFlute = tool.type != TOOL_CENTER_DRILL && tool.type != TOOL_SLOT_MILL &&
                                         tool.type != TOOL_DOVETAIL_MILL && tool.type != TOOL_TAPERED_MILL &&
                                         tool.type != TOOL_LOLLIPOP_MILL && tool.type != TOOL_BORING_BAR &&
                                         tool.type != TOOL_CUSTOM_PROFILE;
        // A radius mill's corner grows outward from its diameter.
        const double width =
            tool.type == TOOL_RADIUS_MILL ? tool.diameter + 2 * tool.cornerRadius : tool.diameter;
        if (fullWidthAtMidFlute) {
            // At an extent of 50 a diameter of 10 is 51.2 pixels wide, and a radius mill with
            // corner 2 is 14 wide, or 71.68 pixels.
            EXPECT_NEAR(inkWidth(rowOf(12)), width / e * kSize, 2) << name;
        }
        // The cutting part is blue (a centre drill's is its pilot).
        const double cutting = tool.type == TOOL_CENTER_DRILL ? tool.pilotLength : tool.fluteLength;
        long red = 0, green = 0, blue = 0, count = 0;
        // The greater height comes first because it is the smaller row. For a flute of 20 and a
        // length and extent of 50 this runs from row 179 (z 15) to row 205 (z 10).
        for (int row = rowOf(0.75 * cutting); row <= rowOf(0.5 * cutting); ++row)
            for (int x = 0; x < kSize; ++x) {
                const uint32_t p = r.image.at(x, row);
                if (white(p))
                    continue;
                red += p >> 16 & 0xFF;
                green += p >> 8 & 0xFF;
                blue += p & 0xFF;
                ++count;
            }
        // Must stop the test here, as the averages below divide by count.
        ASSERT_GT(count, 0) << name;
        EXPECT_GT(blue / count, red / count + 40) << name;
        EXPECT_GT(blue / count, green / count + 40) << name;
        // The solid is mirror-symmetric about its axis (the picture's centre column).
        long inked = 0, mirrored = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (!white(r.image.at(x, y))) {
                    ++inked;
                    // Column x pairs with 255 - x, so the axis lies between columns 127 and 128.
                    // The check below lets 5 percent of the ink miss its partner, which leaves
                    // room for edge pixels.
                    mirrored += !white(r.image.at(kSize - 1 - x, y));
                }
        EXPECT_GE(mirrored, inked * 95 / 100) << name;
    }
}

}  // namespace
