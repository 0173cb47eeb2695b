// Drawing: pens and brushes on DIB layouts, shapes, text metrics,
// transparent blits, gradients, regions, and pictures of windows.

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/gdi/FontFaces.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

// Exercises the drawing layer by painting into memory bitmaps and comparing single pixels,
// returned sizes and recorded calls with expected values. Canvas supplies a fresh white surface
// for most tests, so a pixel that is no longer white shows where something was drawn; the tests
// that need raw bits or a whole window create a DIB section instead. Drawing and measuring use
// whatever pen, brush, font or bitmap is selected in the context at that moment, so the order of
// selectObject calls matters throughout. The last two tests create the sample dialog, one printing
// it into a bitmap and the other saving it as a PNG and reading it back.
constexpr uint32_t kRed = rgb(255, 0, 0);
constexpr uint32_t kBlue = rgb(0, 0, 255);
constexpr uint32_t kWhite = rgb(255, 255, 255);

// A memory context over a white 32-bit bitmap of the size.
class Canvas {
public:
    // The context must exist before the bitmap, and the bitmap must be selected before the fill,
    // because the fill goes to whatever the context holds. The object it displaces is kept for the
    // destructor.
    Canvas(int32_t width, int32_t height) : dc_(createCompatibleDC(nullptr)) {
        bitmap_ = createCompatibleBitmap(dc_, width, height);
        old_ = selectObject(dc_, bitmap_);
        fillSolidRect(dc_, {0, 0, width, height}, kWhite);
    }
    // The order undoes the constructor: the former bitmap goes back first, so that bitmap_ is no
    // longer held by the context when it is deleted.
    ~Canvas() {
        selectObject(dc_, old_);
        deleteObject(bitmap_);
        deleteDC(dc_);
    }
    // A copy would hold the same handles, and both destructors would delete them.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    DeviceContextHandle dc() const { return dc_; }
    GdiObject bitmap() const { return bitmap_; }
    uint32_t at(int32_t x, int32_t y) const { return getPixel(dc_, x, y); }

private:
    DeviceContextHandle dc_;
    GdiObject bitmap_ = nullptr;
    GdiObject old_ = nullptr;
};

class RasterTest : public UiTest {};

TEST_F(RasterTest, DrawingLandsInTheRowsOfEachDibLayout) {
    struct Case {
        int32_t height;
        uint16_t bits;
        size_t redOffset;  // where the red of pixel (1, 0) lands: rows of 12 bytes
    };
    // Both depths give 12-byte rows: 3 pixels of 3 bytes are 9, padded to a multiple of 4, and 3
    // pixels of 4 bytes are 12. A positive height stores the bottom row first, so the top row of
    // two starts at byte 12; a negative height puts it at 0. Pixel 1 then starts 3 or 4 bytes in,
    // and red is the third byte of blue, green, red. The offsets are therefore 17, 5 and 18.
    for (const Case& c : {Case{2, 24, 12 + 3 + 2}, Case{-2, 24, 3 + 2}, Case{2, 32, 12 + 4 + 2}}) {
        BitmapInfoHeader header;
        header.width = 3;
        header.height = c.height;
        header.bitCount = c.bits;
        void* bits = nullptr;
        const DeviceContextHandle dc = createCompatibleDC(nullptr);
        const GdiObject bitmap = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
        ASSERT_NE(bitmap, nullptr);
        const GdiObject old = selectObject(dc, bitmap);
        setPixel(dc, 1, 0, kRed);
        // Reads the section's memory directly, so this checks the layout itself. The getPixel
        // check that follows would pass with rows stored in either order.
        EXPECT_EQ(static_cast<const uint8_t*>(bits)[c.redOffset], 255) << c.height << " " << c.bits;
        EXPECT_EQ(getPixel(dc, 1, 0), kRed);
        // Columns run from 0 to 2, so x = 3 is the first one outside. The result has its top byte
        // set, which keeps it apart from the colours used here.
        EXPECT_EQ(getPixel(dc, 3, 0), 0xFFFFFFFFu);  // outside
        // Read back as 32-bit rows from the top.
        BitmapInfoHeader wanted;
        wanted.width = 3;
        // Negative height asks for the top row first whatever the section's own order, so the same
        // index serves the three cases.
        wanted.height = -2;
        wanted.bitCount = 32;
        std::vector<uint32_t> rows(6, 0);
        EXPECT_EQ(getDIBits(bitmap, 0, 2, rows.data(), wanted), 2);
        // With 3 pixels a row, index 1 is pixel (1, 0). The mask drops the fourth byte, whose
        // value is not part of the check.
        EXPECT_EQ(rows[1] & 0xFFFFFF, 0xFF0000u);  // blue, green, red bytes: red in bits 16-23
        selectObject(dc, old);
        deleteObject(bitmap);
        deleteDC(dc);
    }
}

TEST_F(RasterTest, ShapesUseThePenForTheOutlineAndTheBrushInside) {
    Canvas canvas(40, 40);
    const GdiObject pen = createPen(PS_SOLID, 1, kRed);
    const GdiObject brush = createSolidBrush(kBlue);
    // Pen and brush are selected separately and are both in force afterwards; selecting one does
    // not displace the other.
    selectObject(canvas.dc(), pen);
    selectObject(canvas.dc(), brush);
    // Columns 2 to 9 and rows 2 to 7 are painted, so (9, 7) is the last corner of the outline.
    rectangle(canvas.dc(), 2, 2, 10, 8);
    EXPECT_EQ(canvas.at(2, 2), kRed);
    EXPECT_EQ(canvas.at(9, 7), kRed);
    EXPECT_EQ(canvas.at(10, 8), kWhite);  // right and bottom are outside
    EXPECT_EQ(canvas.at(5, 5), kBlue);

    // The box covers pixels 20 to 30, an odd count of 11, so 25 is the exact middle and the
    // outline touches (25, 20) and (25, 30).
    ellipse(canvas.dc(), 20, 20, 31, 31);
    EXPECT_EQ(canvas.at(25, 25), kBlue);
    EXPECT_EQ(canvas.at(20, 20), kWhite);  // the corners stay outside
    EXPECT_EQ(canvas.at(25, 20), kRed);
    EXPECT_EQ(canvas.at(25, 30), kRed);

    moveTo(canvas.dc(), 0, 15);
    lineTo(canvas.dc(), 10, 15);
    EXPECT_EQ(canvas.at(9, 15), kRed);
    EXPECT_EQ(canvas.at(10, 15), kWhite);  // the end point is not drawn

    // The red pen stays selected; only the inside is left unpainted, so (14, 5) keeps the canvas
    // white.
    selectObject(canvas.dc(), getStockObject(NULL_BRUSH));
    rectangle(canvas.dc(), 12, 2, 18, 8);
    EXPECT_EQ(canvas.at(14, 5), kWhite);
    // Stock objects take the places of the test's own pen and brush, so neither is still selected
    // when it is deleted.
    selectObject(canvas.dc(), getStockObject(BLACK_PEN));
    selectObject(canvas.dc(), getStockObject(WHITE_BRUSH));
    EXPECT_TRUE(deleteObject(pen));
    EXPECT_TRUE(deleteObject(brush));
    // Stock objects are shared and do not belong to the caller, so deleting one is refused.
    EXPECT_FALSE(deleteObject(getStockObject(BLACK_PEN)));
}

TEST_F(RasterTest, TextIsMeasuredByTheFontsOwnMetrics) {
    Canvas canvas(200, 60);
    selectObject(canvas.dc(), getStockObject(DEFAULT_GUI_FONT));
    // The usual dialog font: 13 high, 6 a character over the Latin letters.
    TextMetrics metrics;
    ASSERT_TRUE(getTextMetrics(canvas.dc(), metrics));
    EXPECT_EQ(metrics.height, 13);
    EXPECT_EQ(metrics.ascent + metrics.descent, metrics.height);
    EXPECT_EQ(metrics.averageCharWidth, 6);
    // Measures with the font selected at the time of the call, so the same text gives a different
    // width once the bold font is in.
    const auto extent = [&](std::u16string_view text) {
        Size size;
        getTextExtentPoint32(canvas.dc(), text, size);
        return size;
    };
    EXPECT_EQ(extent(u"Reset").cy, 13);
    // Widths add up exactly: splitting a text changes nothing, so there is no kerning between e
    // and s.
    EXPECT_EQ(extent(u"Reset").cx, extent(u"Re").cx + extent(u"set").cx);
    // The comparison only holds when glyphs come from a real font; otherwise it is skipped.
    if (detail::glyphsFromFont()) {
        EXPECT_LT(extent(u"iiii").cx, extent(u"MMMM").cx);  // each glyph its own width
    }
    LogFont heavy;
    heavy.weight = FW_BOLD;
    const GdiObject bold = createFontIndirect(heavy);
    const GdiObject normal = selectObject(canvas.dc(), bold);
    // Taken while the bold font is selected; the comparison further down measures again after the
    // normal font is back.
    const int32_t boldWidth = extent(u"Reset").cx;
    selectObject(canvas.dc(), normal);
    deleteObject(bold);
    EXPECT_GT(boldWidth, extent(u"Reset").cx);

    struct Case {
        const char16_t* text;
        uint32_t format;
        int32_t width;
        Rect expected;
    };
    const int32_t average = metrics.averageCharWidth;
    // With DT_CALCRECT the rectangle shrinks to the text. A single & is a prefix mark and adds no
    // width unless DT_NOPREFIX is given. Two lines make 2 * 13 = 26, and the width is that of the
    // widest line. "words to wrap" gets exactly the width of "words to", so that much still fits
    // and only the last word moves down. In the tab case b starts at 8 * 6 = 48, whatever the
    // width of a.
    for (const Case& c :
         {Case{u"&Open file", DT_SINGLELINE, 100, {0, 0, extent(u"Open file").cx, 13}},
          Case{u"&Open file", DT_SINGLELINE | DT_NOPREFIX, 100, {0, 0, extent(u"&Open file").cx, 13}},
          Case{u"two\nlines here", 0, 100, {0, 0, extent(u"lines here").cx, 26}},
          Case{u"words to wrap", DT_WORDBREAK, extent(u"words to").cx, {0, 0, extent(u"words to").cx, 26}},
          // A word wider than the line stays whole.
          Case{u"unbreakable", DT_WORDBREAK, 20, {0, 0, extent(u"unbreakable").cx, 13}},
          // Tabs stop every 8 average characters, or as DT_TABSTOP says.
          Case{u"a\tb", DT_SINGLELINE | DT_EXPANDTABS, 200, {0, 0, 8 * average + extent(u"b").cx, 13}}}) {
        // The bottom starts at 0 because the call works out the height; only the width is an
        // input.
        Rect r{0, 0, c.width, 0};
        EXPECT_EQ(drawText(canvas.dc(), c.text, r, c.format | DT_CALCRECT), c.expected.bottom);
        EXPECT_EQ(r, c.expected) << std::u16string_view(c.text).size();
    }
    // DT_TABSTOP's byte is the tab length (here 3 characters), not DT_NOCLIP and the flag above it.
    setBkMode(canvas.dc(), TRANSPARENT);
    Rect line{0, 0, 200, 13};
    drawText(canvas.dc(), u"\tX", line, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (3u << 8));
    // Finds the leftmost column with ink. The outer loop stops at the first column that has some,
    // and the inner test keeps the value once it is set.
    int32_t first = -1;
    for (int32_t x = 0; x < 200 && first < 0; ++x) {
        for (int32_t y = 0; y < 13; ++y) {
            first = first < 0 && canvas.at(x, y) != kWhite ? x : first;
        }
    }
    // The stop is at 3 * 6 = 18, so the X must begin in columns 18 to 23. A default stop of 8
    // characters would put it at 48.
    EXPECT_GE(first, 3 * average);
    EXPECT_LT(first, 4 * average);
}

// A text too wide for its line keeps inside it with an ellipsis even where
// nothing clips it: at its end, or in the middle of a path.
TEST_F(RasterTest, EllipsesKeepTooWideTextInsideItsLine) {
    for (const uint32_t ellipsis : {DT_END_ELLIPSIS, DT_WORD_ELLIPSIS, DT_PATH_ELLIPSIS}) {
        // A new canvas for each flag, so ink from the previous round is not counted.
        Canvas canvas(300, 40);
        setBkMode(canvas.dc(), TRANSPARENT);
        setTextColor(canvas.dc(), 0);
        Rect place{10, 10, 90, 30};
        // DT_NOCLIP matters here: with clipping on, a text that was never shortened would also
        // leave no ink past column 89.
        drawText(canvas.dc(), u"/home/operator/parts/a rather long name.stl", place,
                 DT_LEFT | DT_SINGLELINE | DT_NOCLIP | ellipsis);
        int beyond = 0;
        int inside = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 300; ++x) {
                if (canvas.at(x, y) != kWhite) {
                    (x >= place.right ? beyond : inside) += 1;
                }
            }
        }
        // Without this check a call that drew nothing would pass.
        EXPECT_GT(inside, 0) << ellipsis;
        EXPECT_EQ(beyond, 0) << ellipsis;
    }
}

TEST_F(RasterTest, DrawnTextLeavesInkInsideItsRectangleOnly) {
    Canvas canvas(200, 60);
    // Drawn text leaves ink inside its rectangle and nothing outside.
    setBkMode(canvas.dc(), TRANSPARENT);
    setTextColor(canvas.dc(), 0);
    Rect place{10, 10, 100, 30};
    // No DT_NOCLIP here, unlike the ellipsis test, so the rectangle also limits what is painted.
    drawText(canvas.dc(), u"Label", place, DT_LEFT | DT_SINGLELINE);
    int inside = 0;
    int outside = 0;
    for (int32_t y = 0; y < 60; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            if (canvas.at(x, y) != kWhite) {
                (place.contains({x, y}) ? inside : outside) += 1;
            }
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(RasterTest, BlitsCopyAndSkipTheTransparentColour) {
    Canvas source(4, 4);
    fillSolidRect(source.dc(), {0, 0, 2, 4}, kRed);  // left half red, right half white
    Canvas target(8, 8);
    fillSolidRect(target.dc(), {0, 0, 8, 8}, kBlue);
    // The 4 by 4 copy covers 1 to 4 in both directions: (4, 4) receives source pixel (3, 3), which
    // is white, and (5, 5) is just beyond.
    ASSERT_TRUE(bitBlt(target.dc(), 1, 1, 4, 4, source.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(target.at(1, 1), kRed);
    EXPECT_EQ(target.at(4, 4), kWhite);
    EXPECT_EQ(target.at(5, 5), kBlue);
    // Paints over the first copy, so blue found later means a skipped pixel and not a leftover.
    fillSolidRect(target.dc(), {0, 0, 8, 8}, kBlue);
    // Scaling 4 to 8 maps target (3, 7) to source (1, 3), which is red, and target (4, 0) to
    // source (2, 0), which is white and so skipped.
    ASSERT_TRUE(transparentBlt(target.dc(), 0, 0, 8, 8, source.dc(), 0, 0, 4, 4, kWhite));
    EXPECT_EQ(target.at(3, 7), kRed);   // stretched twice
    EXPECT_EQ(target.at(4, 0), kBlue);  // white stayed out
    // CLR_INVALID leaves no colour out, white included.
    ASSERT_TRUE(transparentBlt(target.dc(), 0, 0, 8, 8, source.dc(), 0, 0, 4, 4, 0xFFFFFFFF));
    EXPECT_EQ(target.at(4, 0), kWhite);

    // Colour channels here are 16 bits wide with the intensity in the high byte, so 0xFF00 stands
    // for 255.
    TriVertex corners[2] = {{0, 0, 0, 0, 0, 0}, {8, 8, 0xFF00, 0, 0xFF00, 0}};
    // Indices into corners: the upper left one and the lower right one.
    const std::pair<uint32_t, uint32_t> rect{0, 1};
    ASSERT_TRUE(gradientFill(target.dc(), corners, 2, &rect, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(target.at(0, 3), rgb(0, 0, 0));
    // The right edge 8 is exclusive, yet the full end colour must be reached in column 7, the last
    // one drawn.
    EXPECT_EQ(target.at(7, 3), rgb(255, 0, 255));
    EXPECT_EQ(target.at(3, 0), target.at(3, 7));  // constant down each column
}

TEST_F(RasterTest, RegionsCombineAsRectangleSets) {
    const GdiObject a = createRectRgn(0, 0, 10, 10);
    const GdiObject b = createRectRgn(5, 5, 15, 15);
    // The result region has to exist beforehand; combineRgn replaces its contents, so one handle
    // serves each mode.
    const GdiObject out = createRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int kind;
        Point in;
        Point notIn;
    };
    // The squares overlap from 5 to 10. AND leaves just that square, hence a simple region; the
    // others need several rectangles. For OR, (12, 2) lies inside the bounding box but in neither
    // square, which shows that the result is not merely the box.
    for (const Case& c :
         {Case{RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}}, Case{RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
          Case{RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}}, Case{RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}}}) {
        EXPECT_EQ(combineRgn(out, a, b, c.mode), c.kind) << c.mode;
        EXPECT_TRUE(ptInRegion(out, c.in.x, c.in.y)) << c.mode;
        EXPECT_FALSE(ptInRegion(out, c.notIn.x, c.notIn.y)) << c.mode;
    }
    Rect box;
    // out still holds the XOR from the last round. Its box spans both squares although the overlap
    // is missing from the region.
    EXPECT_EQ(getRgnBox(out, box), COMPLEXREGION);
    EXPECT_EQ(box, (Rect{0, 0, 15, 15}));
    // Filling the area around a child: a window's rectangle less the child's.
    combineRgn(out, a, b, RGN_DIFF);
    Canvas canvas(20, 20);
    const GdiObject red = createSolidBrush(kRed);
    fillRgn(canvas.dc(), out, red);
    EXPECT_EQ(canvas.at(1, 1), kRed);
    EXPECT_EQ(canvas.at(7, 7), kWhite);
    for (GdiObject o : {a, b, out, red}) {
        EXPECT_TRUE(deleteObject(o));
    }
}

TEST_F(RasterTest, EdgesAndControlFacesAreDrawnAndRecorded) {
    Canvas canvas(40, 30);
    Rect edge{0, 0, 20, 20};
    // BF_ADJUST makes the call write the remaining inside back to edge, two pixels in on each
    // side.
    ASSERT_TRUE(drawEdge(canvas.dc(), edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    EXPECT_EQ(edge, (Rect{2, 2, 18, 18}));
    // A sunken edge is dark at the top left and light at the bottom right.
    EXPECT_EQ(canvas.at(0, 0), getSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(canvas.at(19, 19), getSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.at(10, 10), kWhite);  // no BF_MIDDLE: the inside is left alone
    ASSERT_TRUE(drawFrameControl(canvas.dc(), {20, 0, 32, 12}, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
    EXPECT_EQ(canvas.at(26, 6), getSysColor(COLOR_BTNFACE));
    // The context keeps a record of these calls in drawing order, so a test can check the
    // requested style as well as the pixels.
    const std::vector<DrawingRecord> records = drawingRecords(canvas.dc());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, "edge");
    EXPECT_EQ(records[0].type, EDGE_SUNKEN);
    EXPECT_EQ(records[1].kind, "frame control");
    EXPECT_EQ(records[1].flags, DFCS_BUTTONPUSH | DFCS_PUSHED);

    // Opaque text fills its rectangle; the limit decides what is visible.
    setBkColor(canvas.dc(), kBlue);
    const Rect box{0, 20, 40, 30};
    // The text is empty, so the blue can only come from ETO_OPAQUE filling the box, whose last
    // pixel is (39, 29).
    ASSERT_TRUE(extTextOut(canvas.dc(), 0, 20, ETO_OPAQUE, &box, u""));
    EXPECT_EQ(canvas.at(39, 29), kBlue);
    intersectClipRect(canvas.dc(), {0, 0, 5, 5});
    EXPECT_TRUE(ptVisible(canvas.dc(), 1, 1));
    EXPECT_FALSE(ptVisible(canvas.dc(), 6, 6));
    EXPECT_FALSE(rectVisible(canvas.dc(), {10, 10, 12, 12}));
    // One shared pixel is enough: this rectangle meets the clip area 0 to 4 only at (4, 4).
    EXPECT_TRUE(rectVisible(canvas.dc(), {4, 4, 12, 12}));
    EXPECT_EQ(getDeviceCaps(canvas.dc(), LOGPIXELSX), 96);
}

DialogTemplate sampleDialog() {
    DialogTemplate dialog;
    // EXPECT_TRUE and not ASSERT_TRUE, because the latter returns without a value and cannot be
    // used in a function that returns one. If the lookup fails, the test is marked as failed and
    // goes on with whatever dialog holds.
    EXPECT_TRUE(findDialogTemplate(ResourceName(u"qor.dialog.sample"), dialog));
    return dialog;
}

TEST_F(RasterTest, APrintedDialogShowsItsChildrenAndTheirStates) {
    const WindowHandle dialog = createDialogIndirect(sampleDialog(), nullptr);
    ASSERT_NE(dialog, nullptr);
    // The state is set before printing, since the picture shows the controls as they are at that
    // moment.
    sendMessage(getDlgItem(dialog, 1005), BM_SETCHECK, BST_CHECKED);
    Rect whole;
    getWindowRect(dialog, whole);
    BitmapInfoHeader header;
    // The size is that of the whole window, frame and caption included, because PRF_NONCLIENT
    // prints those too.
    header.width = whole.width();
    header.height = whole.height();
    header.bitCount = 32;
    void* bits = nullptr;
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
    const GdiObject old = selectObject(dc, bitmap);
    sendMessage(dialog, WM_PRINT, reinterpret_cast<WParam>(dc),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);

    // Where a child is, in the picture.
    const auto placeOf = [&](int32_t id) {
        // Window rectangles are in screen coordinates, while the picture starts at the dialog's
        // own corner. With the dialog at left 100, a child at left 130 is found at column 30.
        Rect r;
        getWindowRect(getDlgItem(dialog, id), r);
        return Rect{r.left - whole.left, r.top - whole.top, r.right - whole.left, r.bottom - whole.top};
    };
    const Rect edit = placeOf(1001);
    EXPECT_EQ(getPixel(dc, edit.left + 3, edit.top + 3), getSysColor(COLOR_WINDOW));  // a field is white
    EXPECT_EQ(getPixel(dc, edit.left, edit.top), getSysColor(COLOR_BTNSHADOW));       // in a frame
    const Rect ok = placeOf(IDOK);
    EXPECT_EQ(getPixel(dc, ok.left, ok.top), getSysColor(COLOR_BTNTEXT));  // the default button's frame
    // The checked box has its mark; the unchecked one is empty.
    const auto ink = [&](const Rect& r) {
        int count = 0;
        for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
            for (int32_t x = r.left + 3; x < r.left + 10; ++x) {
                count += getPixel(dc, x, y) == getSysColor(COLOR_BTNTEXT) ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(ink(placeOf(1005)), 0);
    EXPECT_EQ(ink(placeOf(1004)), 0);
    // The hidden field is not drawn.
    const Rect hidden = placeOf(1006);
    // The same spot that is COLOR_WINDOW in the visible field shows the dialog's face here.
    EXPECT_EQ(getPixel(dc, hidden.left + 3, hidden.top + 3), getSysColor(COLOR_BTNFACE));
    selectObject(dc, old);
    deleteDC(dc);
    deleteObject(bitmap);
}

// A picture of the sample dialog for a person to look at (build/platform/ui/sample-dialog.png).
TEST_F(RasterTest, ADialogCanBeSavedAsAPicture) {
    const WindowHandle dialog = createDialogIndirect(sampleDialog(), nullptr);
    ASSERT_NE(dialog, nullptr);
    setWindowText(getDlgItem(dialog, 1001), u"Roughing");
    sendMessage(getDlgItem(dialog, 1003), BM_SETCHECK, BST_CHECKED);
    const std::filesystem::path file =
        std::filesystem::path(QOR_BINARY_DIR) / "platform" / "ui" / "sample-dialog.png";
    std::filesystem::create_directories(file.parent_path());
    // Both PNG calls return an error text that is empty on success, so a failed comparison prints
    // the reason.
    ASSERT_EQ(saveWindowAsPng(dialog, file.string()), "");
    PixelImage picture;
    ASSERT_EQ(readPng(file.string(), picture), "");
    Rect whole;
    getWindowRect(dialog, whole);
    EXPECT_EQ(picture.width, whole.width());
    EXPECT_EQ(picture.height, whole.height());
    // The caption bar is drawn in the highlight colour.
    const uint32_t highlight = getSysColor(COLOR_HIGHLIGHT);
    // Halfway across and four rows down, which falls within the caption bar.
    const uint32_t shown = picture.at(whole.width() / 2, 4);
    // Picture pixels hold red in bits 16 to 23 and blue in the lowest byte, so the system colour
    // is taken apart and put together in that order before comparing.
    EXPECT_EQ(shown, (redOf(highlight) << 16) | (greenOf(highlight) << 8) | blueOf(highlight));
}

}  // namespace
