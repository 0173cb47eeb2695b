/*
 * Draws into a small in-memory bitmap and reads the pixels back to check the arrow shapes, then
 * checks pen restoring, bitmap sizes and screen snapshots. The fixture gives each test a fresh
 * white surface of 20 by 12 pixels, so black pixels can only come from the test's own drawing.
 */
#include "mfcutil/widgets/DrawingScopes.h"

#include <gtest/gtest.h>

#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

class DrawingScopesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc_ = ui::createCompatibleDC(nullptr);
        bitmap_ = ui::createCompatibleBitmap(dc_, 20, 12);
        old_ = ui::selectObject(dc_, bitmap_);
        ui::fillSolidRect(dc_, {0, 0, 20, 12}, 0x00FFFFFF);
    }
    void TearDown() override {
        // The old bitmap goes back in first, because GDI does not delete a bitmap that is still
        // selected into a context.
        ui::selectObject(dc_, old_);
        ui::deleteObject(bitmap_);
        ui::deleteDC(dc_);
    }
    // The black pixels of a row.
    int32_t inked(int32_t y) {
        int32_t count = 0;
        for (int32_t x = 0; x < 20; ++x) {
            // The mask drops the top byte, so only the three colour bytes decide.
            count += (ui::getPixel(dc_, x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        }
        return count;
    }
    ui::DeviceContextHandle dc_ = nullptr;
    ui::GdiObjectHandle bitmap_ = nullptr;
    ui::GdiObjectHandle old_ = nullptr;
};

TEST_F(DrawingScopesTest, ArrowsGrowByTwoPixelsARowAndScopesRestoreThePen) {
    // Selecting returns the object it replaces, so a brief swap reveals the current pen.
    const ui::GdiObjectHandle before = ui::selectObject(dc_, ui::getStockObject(ui::BLACK_PEN));
    ui::selectObject(dc_, before);
    {
        PenScope pen(dc_, 0x00000000);
        drawArrow(dc_, 5, 2, 4, false);
        drawArrow(dc_, 14, 9, 3, true);
        // Changing the colour inside the scope makes sure that the pen restored at its end is the
        // original one, not the first black one.
        pen.setColour(0x000000FF);
    }
    EXPECT_EQ(ui::selectObject(dc_, before), before);  // the original pen is back
    // Up from its tip at row 2, down from its tip at row 9.
    const int32_t widths[12] = {0, 0, 1, 3, 5, 7, 0, 5, 3, 1, 0, 0};
    // The arrows cover separate rows, 2 to 5 and 7 to 9, so each count belongs to one arrow.
    for (int32_t y = 0; y < 12; ++y) {
        EXPECT_EQ(inked(y), widths[y]) << "row " << y;
    }
    EXPECT_EQ(getBitmapWidth(bitmap_), 20);
    EXPECT_EQ(getBitmapHeight(bitmap_), 12);
    EXPECT_EQ(getBitmapWidth(nullptr), 0);
}

TEST_F(DrawingScopesTest, ScreenSnapshotsNeedAScreenSurface) {
    // The headless screen has no context to copy pixels from.
    for (const ui::Rect& rectangle :
         {ui::Rect{5, 6, 35, 26}, ui::Rect{5, 5, 5, 20}, ui::Rect{5, 20, 30, 10}}) {
        EXPECT_EQ(takeScreenSnapshot(rectangle), nullptr);
    }
}

}  // namespace
