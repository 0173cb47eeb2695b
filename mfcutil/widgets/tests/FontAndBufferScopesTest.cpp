/*
 * Checks drawing helpers that change a device context for the length of a scope and undo or
 * complete their work when it ends. A buffer collects drawing and copies it to the target on
 * destruction, while font scopes select another font or text colour and put the old ones back. The
 * tests therefore look at the context both inside the inner block and after it. They share a
 * fixture that gives each test a small white bitmap in a memory context.
 */
#include <gtest/gtest.h>

#include "mfcutil/widgets/BufferDC.h"
#include "mfcutil/widgets/FontScopes.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

class FontAndBufferScopesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc_ = ui::createCompatibleDC(nullptr);
        // The bitmap is filled white after being selected, so a pixel that nothing painted can be
        // told from a red one.
        bitmap_ = ui::createCompatibleBitmap(dc_, 40, 30);
        old_ = ui::selectObject(dc_, bitmap_);
        ui::fillSolidRect(dc_, {0, 0, 40, 30}, kWhite);
    }
    void TearDown() override {
        // The old bitmap goes back first, because GDI does not delete an object properly while it
        // is selected into a context.
        ui::selectObject(dc_, old_);
        ui::deleteObject(bitmap_);
        ui::deleteDC(dc_);
    }
    // The mask drops the top byte, leaving the 24 colour bits the constants use.
    uint32_t at(int32_t x, int32_t y) { return ui::getPixel(dc_, x, y) & 0xFFFFFF; }
    ui::LogFont currentFont() {
        ui::LogFont font;
        EXPECT_TRUE(ui::getFontDescription(ui::getCurrentFont(dc_), font));
        return font;
    }
    static constexpr uint32_t kWhite = 0xFFFFFF;
    // Colours hold red in the lowest byte, so this is red and not blue.
    static constexpr uint32_t kRed = 0x0000FF;
    ui::DeviceContextHandle dc_ = nullptr;
    ui::GdiObjectHandle bitmap_ = nullptr;
    ui::GdiObjectHandle old_ = nullptr;
};

TEST_F(FontAndBufferScopesTest, ABufferShowsOnlyItsRectangleAndOnlyAtTheEnd) {
    {
        // Right and bottom are exclusive: the buffer covers x 10 to 29 and y 5 to 24. The fill
        // below is larger on purpose, and the buffer is read with the target's own coordinates.
        CBufferDC buffer(dc_, {10, 5, 30, 25});
        buffer.FillSolidRect({0, 0, 40, 30}, kRed);
        EXPECT_EQ(buffer.GetPixel({15, 10}) & 0xFFFFFF, kRed);
        EXPECT_EQ(at(15, 10), kWhite);  // not yet on the target
    }
    EXPECT_EQ(at(10, 5), kRed);
    EXPECT_EQ(at(29, 24), kRed);
    // One point just beyond each of the four edges: left, top, right and bottom.
    for (const ui::Point outside :
         {ui::Point{9, 10}, ui::Point{15, 4}, ui::Point{30, 10}, ui::Point{15, 25}}) {
        EXPECT_EQ(at(outside.x, outside.y), kWhite) << outside.x << ',' << outside.y;
    }
}

TEST_F(FontAndBufferScopesTest, AnEmptyRectangleBuffersTheClipBox) {
    ui::Rect box;
    ASSERT_TRUE(ui::getClipBox(dc_, box));
    EXPECT_EQ(box, (ui::Rect{0, 0, 40, 30}));
    ui::intersectClipRect(dc_, {4, 2, 20, 12});
    {
        // Without a rectangle the buffer takes the clip box. It must be destroyed while the clip
        // is still set, which the inner block ensures.
        CBufferDC buffer(dc_);
        EXPECT_EQ(buffer.bufferedRectangle(), (ui::Rect{4, 2, 20, 12}));
        buffer.FillSolidRect({0, 0, 40, 30}, kRed);
    }
    ui::setClipRect(dc_, {});
    EXPECT_EQ(at(4, 2), kRed);
    EXPECT_EQ(at(19, 11), kRed);
    // 20 is the clip's exclusive right edge, so 19 is the last red column.
    EXPECT_EQ(at(20, 11), kWhite);
    EXPECT_EQ(at(3, 2), kWhite);
    EXPECT_FALSE(ui::getClipBox(nullptr, box));
}

TEST_F(FontAndBufferScopesTest, BoldScopesCopyTheCurrentFontOnlyWhenTheWeightDiffers) {
    const ui::GdiObjectHandle system = ui::getCurrentFont(dc_);
    ASSERT_EQ(currentFont().weight, ui::FW_BOLD);  // the memory context's system font
    {
        // The font is bold already, so the same handle stays selected and no copy is made.
        BoldFontScope same(dc_, true);
        EXPECT_EQ(ui::getCurrentFont(dc_), system);
    }
    {
        // The copy differs in weight alone; the face name is carried over.
        BoldFontScope normal(dc_, false);
        EXPECT_NE(ui::getCurrentFont(dc_), system);
        EXPECT_EQ(currentFont().weight, ui::FW_NORMAL);
        EXPECT_EQ(currentFont().faceName, u"System");
    }
    EXPECT_EQ(ui::getCurrentFont(dc_), system);
    EXPECT_EQ(ui::getCurrentFont(nullptr), nullptr);
}

TEST_F(FontAndBufferScopesTest, FontScopesPutBackTheFontAndTheColourTheyReplaced) {
    const ui::GdiObjectHandle system = ui::getCurrentFont(dc_);
    ui::setTextColor(dc_, 0x123456);
    {
        FontScope scope(dc_, u"SYSTEM");  // the same face in other case: kept
        EXPECT_EQ(ui::getCurrentFont(dc_), system);
        EXPECT_EQ(scope.getTextColour(), 0x123456u);
        // Only the face changes: the new font keeps the bold weight of the one it replaces.
        scope.setFaceName(u"Arial");
        EXPECT_EQ(currentFont().faceName, u"Arial");
        EXPECT_EQ(currentFont().weight, ui::FW_BOLD);
        scope.setStockFont(ui::DEFAULT_GUI_FONT);
        EXPECT_EQ(ui::getCurrentFont(dc_), ui::getStockObject(ui::DEFAULT_GUI_FONT));
        // Two changes in a row make sure that the scope restores the colour found at its start,
        // 0x123456, and not the one before the last change.
        scope.setTextColour(0x00FF00);
        scope.setTextColour(0x0000FF);
        EXPECT_EQ(scope.getTextColour(), 0x0000FFu);
    }
    EXPECT_EQ(ui::getCurrentFont(dc_), system);
    EXPECT_EQ(ui::getTextColor(dc_), 0x123456u);
    {
        // With this value in place of a colour, the scope changes the font and leaves the text
        // colour as it was.
        FontScope scope(dc_, ui::DEFAULT_GUI_FONT, FontScope::kKeepColour);
        EXPECT_EQ(scope.getTextColour(), 0x123456u);
    }
    EXPECT_EQ(ui::getCurrentFont(dc_), system);
}

}  // namespace
