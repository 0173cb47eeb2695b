#include "qor/ui/tools/ToolOpenGLWidget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Paint.h"

namespace {

namespace ui = platform::ui;

// A flat end mill of diameter 10: flute 20, shoulder 30, body 60, stickout 50
// and a holder of two sections, 10 and 15 long.
NCTool viewedMill() {
    NCTool t;
    t.type = TOOL_FLAT_END_MILL;
    t.diameter = 10;
    t.fluteLength = 20;
    t.shoulderLength = 30;
    t.shaftDiameter = 10;
    t.bodyLength = 60;
    t.stickout = 50;
    t.holderSections = {{10, 30}, {15, 40}};
    return t;
}

TEST(ToolOpenGLWidget, ZonesMarkTheirStretchOfTheTool) {
    struct Case {
        const char* name;
        int32_t zone;
        int32_t activeSection;
        bool drawn;
        double from, to;
    };
    ToolOpenGLWidget view;
    view.setGeometry(viewedMill());
    for (const Case& c : {
             Case{"none", 0, 0, false, 0, 0},
             Case{"corner of a flat mill", 1, 0, false, 0, 0},
             Case{"flute", 2, 0, true, 0, 20},
             Case{"shoulder", 3, 0, true, 0, 30},
             Case{"shaft up to the stickout", 4, 0, true, 30, 50},
             Case{"body", 5, 0, true, 0, 50},
             Case{"holder", 6, 0, true, 50, 75},
             Case{"lower section", 7, 0, true, 50, 60},
             Case{"upper section", 7, 1, true, 60, 75},
             Case{"section past the last", 7, 2, false, 0, 0},
             Case{"unknown zone", 8, 0, false, 0, 0},
         }) {
        view.activeSection = c.activeSection;
        const auto band = view.band(c.zone);
        ASSERT_EQ(band.has_value(), c.drawn) << c.name;
        if (band) {
            EXPECT_DOUBLE_EQ(band->from, c.from) << c.name;
            EXPECT_DOUBLE_EQ(band->to, c.to) << c.name;
        }
    }

    // A tapered mill's corner ends where its arc meets the taper.
    NCTool tapered;
    tapered.type = TOOL_TAPERED_MILL;
    tapered.diameter = 6;
    tapered.cornerRadius = 2;
    tapered.taperAngle = 30;
    tapered.fluteLength = 20;
    tapered.shoulderLength = 20;
    tapered.bodyLength = 40;
    view.setGeometry(tapered);
    ASSERT_TRUE(view.band(1));
    EXPECT_NEAR(view.band(1)->to, 1.0, 1e-12);

    // With no stickout the body has no height and the holder starts at the tip.
    NCTool stubby = viewedMill();
    stubby.stickout = 0;
    view.setGeometry(stubby);
    EXPECT_FALSE(view.band(5));
    ASSERT_TRUE(view.band(6));
    EXPECT_DOUBLE_EQ(view.band(6)->from, 0);

    // A tool of no size marks nothing of itself, and holder zones need sections.
    view.setGeometry(NCTool{});
    for (int32_t zone = 1; zone <= 7; ++zone)
        EXPECT_FALSE(view.band(zone)) << zone;
}

TEST(ToolOpenGLWidget, TheFrameKeepsTheToolsProportions) {
    ToolOpenGLWidget view;
    view.setGeometry(viewedMill());
    struct Case {
        int32_t width, height;
        double scaleX, scaleZ;
    };
    for (const Case& c : {Case{300, 150, 0.5, 1}, Case{150, 300, 1, 0.5}, Case{200, 200, 1, 1}}) {
        const ToolOpenGLWidget::Frame f = view.frame(c.width, c.height);
        EXPECT_DOUBLE_EQ(f.scaleX, c.scaleX) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(f.scaleZ, c.scaleZ) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(f.width, 40);
        EXPECT_DOUBLE_EQ(f.height, 75);
        EXPECT_DOUBLE_EQ(f.extent, 75);
    }
    view.setGeometry(NCTool{});
    EXPECT_DOUBLE_EQ(view.frame(100, 100).extent, 0.001);
}

class ToolOpenGLWidgetPaint : public ::testing::Test {
protected:
    static constexpr int kSide = 206;  // a drawing of 200 x 200 inside the margin
    ui::WindowHandle parent = nullptr;
    ToolOpenGLWidget view;

    void SetUp() override {
        parent =
            ui::createWindow(0, u"Static", u"", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 400, 400, nullptr, 0);
        ASSERT_NE(parent, nullptr);
        ASSERT_TRUE(view.CreateEx(0, u"", u"", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect{0, 0, kSide, kSide},
                                  ui::CWnd::FromHandle(parent), 1350));
    }
    void TearDown() override {
        view.DestroyWindow();
        ui::destroyWindow(parent);
    }

    void show(bool solid, int32_t zone) {
        view.noTool = false;
        view.solid = solid;
        view.highlightZone = zone;
        view.setGeometry(viewedMill());
        view.dirty = true;
        ui::invalidateRect(view.m_hWnd, nullptr, true);
        ui::updateWindow(view.m_hWnd);
        ASSERT_FALSE(view.dirty);
    }
    // The row of a height on the tool axis: the assembly (75 high) is centred
    // and fills nine tenths of the drawing.
    static int rowOf(double z) { return static_cast<int>(std::lround(3 + 100 - (z - 37.5) / 75 * 180)); }
    uint32_t at(int x, int y) const { return view.offscreen.getPixel(x, y); }
    static bool bandColoured(uint32_t p) {
        const int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        return b > r + 20 && b > g + 20 && r > 150;
    }
};

TEST_F(ToolOpenGLWidgetPaint, TheBandLiesUnderAnOutlineAndBehindASolid) {
    // Nothing until the owner gives it a tool.
    ui::updateWindow(view.m_hWnd);
    for (int y = 0; y < kSide; y += 5)
        for (int x = 0; x < kSide; x += 5)
            ASSERT_EQ(at(x, y), 0xFFFFFFu);

    const int midFlute = rowOf(10);
    const int aboveHolder = rowOf(74) - 4;
    show(false, ToolOpenGLWidget::ZONE_FLUTE);
    // The band spans the whole width over the flute, and only there.
    EXPECT_TRUE(bandColoured(at(10, midFlute)));
    EXPECT_TRUE(bandColoured(at(103, midFlute)));
    EXPECT_FALSE(bandColoured(at(10, rowOf(40))));
    // The outline's sides stand at radius 5: columns 103 -+ 5 / 75 * 180.
    int ink = 0;
    for (int x = 80; x < 126; ++x)
        ink += at(x, midFlute) < 0x808080 ? 1 : 0;
    EXPECT_GE(ink, 2);
    EXPECT_LE(ink, 6);
    EXPECT_EQ(at(103, aboveHolder), 0xFFFFFFu);
    // The tip and the holder's top keep clear of the frame.
    for (int x = 0; x < kSide; ++x) {
        for (const int y : {0, 1, 2, 3, 4, 5, 6, 7, kSide - 8, kSide - 7, kSide - 6, kSide - 5, kSide - 4,
                            kSide - 3, kSide - 2, kSide - 1}) {
            ASSERT_EQ(at(x, y), 0xFFFFFFu) << x << ", " << y;
        }
    }

    // The solid covers the band where they overlap: its middle is drawn as without a band.
    show(true, ToolOpenGLWidget::ZONE_FLUTE);
    EXPECT_TRUE(bandColoured(at(10, midFlute)));
    const uint32_t solidWithBand = at(103, midFlute);
    EXPECT_NE(solidWithBand, 0xFFFFFFu);
    show(true, ToolOpenGLWidget::ZONE_NONE);
    EXPECT_EQ(at(10, midFlute), 0xFFFFFFu);
    EXPECT_EQ(at(103, midFlute), solidWithBand);
}

}  // namespace
