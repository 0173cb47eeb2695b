/*
 * Tests of how a SmallButton draws itself and how it follows the mouse. The drawing tests paint a
 * button into a memory canvas and then check either the recorded frame-control calls or single
 * pixels. The tracking tests give a real child window to the button: trackPress runs its own
 * message loop, so the messages that end a press are posted before the call or come from the
 * parent's procedure while it runs. The window procedures share file-level variables with the
 * tests, and the fixture resets those before each test.
 */
#include "mfcutil/widgets/SmallButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "mfcutil/widgets/ColourModel.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

// A 32-bit memory context of one colour.
struct SmallButtonCanvas {
    ui::DeviceContextHandle dc = ui::createCompatibleDC(nullptr);
    ui::GdiObjectHandle bitmap;
    ui::GdiObjectHandle previous;

    // The fill gives the bitmap a known colour, so a test can tell pixels the button left alone
    // from those it painted.
    explicit SmallButtonCanvas(uint32_t fill) {
        bitmap = ui::createCompatibleBitmap(dc, 40, 40);
        // The context's own bitmap is kept so that the destructor can select it back.
        previous = ui::selectObject(dc, bitmap);
        ui::fillSolidRect(dc, {0, 0, 40, 40}, fill);
    }
    // The bitmap has to leave the context before it is deleted, because GDI does not delete a
    // bitmap that is still selected.
    ~SmallButtonCanvas() {
        ui::selectObject(dc, previous);
        ui::deleteObject(bitmap);
        ui::deleteDC(dc);
    }
};

TEST(SmallButtonDrawTest, TheSystemFaceFollowsPressedPartsAndTheNoFaceBit) {
    struct Case {
        uint16_t bits;
        // Empty when no face is expected at all.
        std::vector<uint32_t> faces;  // the frame-control states drawn, in order
    };
    const uint32_t push = ui::DFCS_BUTTONPUSH;
    const uint32_t pushed = ui::DFCS_BUTTONPUSH | ui::DFCS_PUSHED;
    // kNoFace suppresses the face until the button is pressed. A spin pair draws its upper half
    // first, so {push, pushed} means that the lower half is down and {pushed, push} that the upper
    // one is.
    const Case cases[] = {
        {SmallButton::kArrowUp, {push}},
        {SmallButton::kArrowUp | SmallButton::kPressed, {pushed}},
        {SmallButton::kEllipsis | SmallButton::kNoFace, {}},
        {SmallButton::kCross | SmallButton::kNoFace | SmallButton::kPressed, {pushed}},
        {SmallButton::kSpinPair, {push, push}},
        {SmallButton::kSpinPair | SmallButton::kLowerPressed, {push, pushed}},
        {SmallButton::kSpinPair | SmallButton::kPressed, {pushed, push}},
    };
    for (const Case& c : cases) {
        SmallButtonCanvas canvas(0);
        SmallButton button(c.bits, {4, 4, 20, 24});
        button.draw(canvas.dc);
        std::vector<uint32_t> faces;
        // Records of other kinds are passed over, so the comparison is about faces alone.
        for (const ui::DrawingRecord& record : ui::drawingRecords(canvas.dc)) {
            if (record.kind == "frame control") {
                faces.push_back(record.flags);
            }
        }
        EXPECT_EQ(faces, c.faces) << std::hex << c.bits;
    }
    // The bits given to draw take the place of the button's own, its kind kept.
    SmallButtonCanvas canvas(0);
    // Built unpressed, so the pushed state below can only come from the argument of draw.
    SmallButton arrow(SmallButton::kArrowDown, {4, 4, 20, 24});
    arrow.draw(canvas.dc, SmallButton::kPressed);
    ASSERT_EQ(ui::drawingRecords(canvas.dc).size(), 1u);
    EXPECT_EQ(ui::drawingRecords(canvas.dc)[0].flags, pushed);
}

TEST(SmallButtonDrawTest, TheFlatLookTintsHotAndPressedFacesAndColoursItsInk) {
    const uint32_t highlight = ui::getSysColor(ui::COLOR_HIGHLIGHT);
    // Also the canvas fill, so a flat button without a face must show it both on the edge and
    // inside.
    const uint32_t background = ui::rgb(1, 2, 3);
    struct Case {
        uint16_t bits;
        uint32_t edge;  // a pixel on the face's edge
        uint32_t fill;  // one inside, away from the arrow
        uint32_t ink;   // the arrow's top line (one lower and right while pressed)
    };
    const uint16_t up = SmallButton::kArrowUp | SmallButton::kFlat;
    const uint32_t face = ui::getSysColor(ui::COLOR_BTNFACE);
    // The expected tints come from the current highlight colour through adjustColor, so the table
    // holds whatever the system colours are. Hot and pressed share the highlight edge but differ
    // in fill, and pressed also changes the ink.
    const Case cases[] = {
        {up, face, face, ui::getSysColor(ui::COLOR_BTNTEXT)},
        {up | SmallButton::kNoFace, background, background, ui::getSysColor(ui::COLOR_BTNTEXT)},
        {up | SmallButton::kHot, highlight, adjustColor(highlight, 70, -57),
         ui::getSysColor(ui::COLOR_BTNTEXT)},
        {up | SmallButton::kPressed, highlight, adjustColor(highlight, 50, -50), ui::rgb(240, 240, 240)},
        {up | SmallButton::kDisabled, face, face, ui::getSysColor(ui::COLOR_GRAYTEXT)},
    };
    for (const Case& c : cases) {
        SmallButtonCanvas canvas(background);
        SmallButton button(c.bits, {0, 0, 16, 16});
        button.draw(canvas.dc);
        // A pressed arrow moves one pixel right and down, so its top line is then looked for at
        // (9, 7) instead of (8, 6).
        const int32_t shift = (c.bits & SmallButton::kPressed) != 0 ? 1 : 0;
        EXPECT_EQ(ui::getPixel(canvas.dc, 0, 5), c.edge) << std::hex << c.bits;
        EXPECT_EQ(ui::getPixel(canvas.dc, 2, 2), c.fill) << std::hex << c.bits;
        // Four rows centred: the 1-pixel line at (8, 6), the widest (7 pixels) at y 9.
        EXPECT_EQ(ui::getPixel(canvas.dc, 8 + shift, 6 + shift), c.ink) << std::hex << c.bits;
        // Seven pixels centred on x 8 run from 5 to 11; this is the left end of the widest row.
        EXPECT_EQ(ui::getPixel(canvas.dc, 5 + shift, 9 + shift), c.ink) << std::hex << c.bits;
        // The pixel just left of the top line must not be ink, which proves that the arrow narrows
        // to one pixel there.
        EXPECT_NE(ui::getPixel(canvas.dc, 7 + shift, 6 + shift), c.ink) << std::hex << c.bits;
    }
    SmallButtonCanvas canvas(background);
    // Without a face nothing else covers the edges, so the shadow colour on the left and top comes
    // from the separator.
    SmallButton separated(up | SmallButton::kSeparator | SmallButton::kNoFace, {0, 0, 16, 16});
    separated.draw(canvas.dc);
    EXPECT_EQ(ui::getPixel(canvas.dc, 0, 10), ui::getSysColor(ui::COLOR_BTNSHADOW));
    EXPECT_EQ(ui::getPixel(canvas.dc, 10, 0), ui::getSysColor(ui::COLOR_BTNSHADOW));
}

// The parent of the tracked windows counts the repeat commands; after
// `releaseAfter` of them it lets the button go.
std::vector<ui::WParam> smallButtonCommands;
// Zero means no release: the count is compared after a command has been added, so it is at least 1
// by then.
size_t smallButtonReleaseAfter = 0;
// Where the parent posts the release; SetUp points it at the tracked window.
ui::WindowHandle smallButtonWindow = nullptr;

ui::LResult smallButtonParentProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam,
                                       ui::LParam lParam) {
    if (message == ui::WM_COMMAND) {
        smallButtonCommands.push_back(wParam);
        // Tested for equality, so further commands would not post a second release.
        if (smallButtonCommands.size() == smallButtonReleaseAfter) {
            // Posted rather than sent, so that the running press loop takes it from the queue. The
            // point (5, 25) lies in the lower half of the 20 by 40 spin button.
            ui::postMessage(smallButtonWindow, ui::WM_LBUTTONUP, 0, ui::pointToLParam({5, 25}));
        }
        return 0;
    }
    return ui::defWindowProcedure(window, message, wParam, lParam);
}

// The moves the tracked window received, last first.
std::vector<ui::Point> smallButtonMoves;

// Notes each move and still hands it to the default procedure.
ui::LResult smallButtonOwnerProcedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam,
                                      ui::LParam lParam) {
    if (message == ui::WM_MOUSEMOVE) {
        smallButtonMoves.insert(smallButtonMoves.begin(), ui::lParamToPoint(lParam));
    }
    return ui::defWindowProcedure(window, message, wParam, lParam);
}

class SmallButtonTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::registerClass(u"SmallButtonParent", &smallButtonParentProcedure);
        ui::registerClass(u"SmallButtonOwner", &smallButtonOwnerProcedure);
        // The parent sits at the screen origin and the child at (10, 10) without a border, so
        // child client coordinates are screen coordinates less 10. The child's id, 77, comes back
        // in the repeat commands.
        parent_ = ui::createWindow(0, u"SmallButtonParent", u"", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 200,
                                   200, nullptr, 0);
        window_ = ui::createWindow(0, u"SmallButtonOwner", u"", ui::WS_CHILD | ui::WS_VISIBLE, 10, 10, 60, 60,
                                   parent_, 77);
        smallButtonWindow = window_;
        smallButtonCommands.clear();
        smallButtonMoves.clear();
        smallButtonReleaseAfter = 0;
    }
    void TearDown() override {
        ui::destroyWindow(parent_);
        // Whatever a test did, a press must not leave the mouse captured.
        EXPECT_EQ(ui::getCapture(), nullptr);
    }
    // The message waits in the queue until a loop such as the one in trackPress fetches it.
    void post(uint32_t message, ui::Point at, ui::WParam wParam = 0) {
        ui::postMessage(window_, message, wParam, ui::pointToLParam(at));
    }
    ui::WindowHandle parent_ = nullptr;
    ui::WindowHandle window_ = nullptr;
};

TEST_F(SmallButtonTrackTest, APressCountsOnlyWhenReleasedInsideAndEndsReleased) {
    SmallButton button(SmallButton::kEllipsis, {0, 0, 20, 20});
    post(ui::WM_MOUSEMOVE, {30, 5});  // off and back on
    post(ui::WM_MOUSEMOVE, {5, 5});
    post(ui::WM_LBUTTONUP, {6, 6});
    // Leaving the button in between does no harm: the release at (6, 6) is inside, so the answer
    // is the pressed bit together with the kind.
    EXPECT_EQ(button.trackPress(window_, {5, 5}), SmallButton::kPressed | SmallButton::kEllipsis);
    EXPECT_EQ(button.bits, SmallButton::kEllipsis);

    // x 30 is beyond the right edge at 20, so this release does not count as a press.
    post(ui::WM_LBUTTONUP, {30, 5});
    EXPECT_EQ(button.trackPress(window_, {5, 5}), 0u);
    EXPECT_EQ(button.bits, SmallButton::kEllipsis);

    // Every way of cancelling answers 0, even with the pointer still on the button.
    for (const uint32_t cancel : {ui::WM_CANCELMODE, ui::WM_RBUTTONDOWN, ui::WM_KEYDOWN}) {
        post(cancel, {5, 5}, cancel == ui::WM_KEYDOWN ? ui::VK_ESCAPE : 0);
        // Queued behind the cancelling message, so a loop that ignored the cancel would still end,
        // but with the wrong answer.
        post(ui::WM_LBUTTONUP, {5, 5});
        EXPECT_EQ(button.trackPress(window_, {5, 5}), 0u) << cancel;
        EXPECT_EQ(button.bits, SmallButton::kEllipsis);
        ui::Message rest;
        // The unused release has to go, or it would end the next round's press at once.
        while (ui::peekMessage(rest, window_)) {
        }
    }
}

TEST_F(SmallButtonTrackTest, ASpinHalfRepeatsItsCodeUntilReleased) {
    SmallButton spin(SmallButton::kSpinPair, {0, 0, 20, 40});
    smallButtonReleaseAfter = 3;
    // The low word belongs to the upper half and the high word to the lower one.
    const uint32_t codes = 0x00220011;  // upper 0x11, lower 0x22
    // The halves meet at y 20, so y 25 presses the lower one. No release is queued here; the
    // parent posts it after the third command.
    EXPECT_EQ(spin.trackPress(window_, {5, 25}, codes), SmallButton::kLowerPressed | SmallButton::kSpinPair);
    ASSERT_EQ(smallButtonCommands.size(), 3u);
    for (const ui::WParam command : smallButtonCommands) {
        // The window's id is in the low word and the code of the pressed half in the high word.
        EXPECT_EQ(command, ui::makeWParam(77, 0x22));
    }
    // The timer went with the press.
    ui::advance(500);
    EXPECT_EQ(smallButtonCommands.size(), 3u);

    // Without codes nothing repeats; the upper half answers its own bit.
    post(ui::WM_LBUTTONUP, {5, 5});
    EXPECT_EQ(spin.trackPress(window_, {5, 5}), SmallButton::kPressed | SmallButton::kSpinPair);
    EXPECT_EQ(smallButtonCommands.size(), 3u);
}

TEST_F(SmallButtonTrackTest, NoPressWhileDisabledOrAnotherWindowHoldsTheMouse) {
    SmallButton disabled(SmallButton::kArrowUp | SmallButton::kDisabled, {0, 0, 20, 20});
    EXPECT_EQ(disabled.trackPress(window_, {5, 5}), 0u);
    // A disabled button gives up before it takes the capture.
    EXPECT_EQ(ui::getCapture(), nullptr);
    SmallButton button(SmallButton::kArrowUp, {0, 0, 20, 20});
    ui::setCapture(parent_);
    EXPECT_EQ(button.trackPress(window_, {5, 5}), 0u);
    // The window that already had the mouse keeps it.
    EXPECT_EQ(ui::getCapture(), parent_);
    // Lets the capture check in TearDown pass.
    ui::releaseCapture();
}

TEST_F(SmallButtonTrackTest, AFlatButtonTurnsHotUnderThePointerUntilItLeaves) {
    SmallButton raised(SmallButton::kCross, {0, 0, 20, 20});
    raised.trackHover(window_, {5, 5});
    EXPECT_EQ(raised.bits & SmallButton::kHot, 0);  // only the flat look

    SmallButton flat(SmallButton::kCross | SmallButton::kFlat, {0, 0, 20, 20});
    flat.trackHover(window_, {5, 5});
    EXPECT_NE(flat.bits & SmallButton::kHot, 0);
    // The pointer leaves the window without a move reaching it: the timer posts one.
    ui::mouseMove({150, 150});
    ui::Message drop;
    // Throws away queued moves, so that a move recorded afterwards must come from the hover timer.
    while (ui::peekMessage(drop, nullptr, ui::WM_MOUSEMOVE, ui::WM_MOUSEMOVE)) {
    }
    ui::advance(300);
    ASSERT_EQ(smallButtonMoves.size(), 1u);
    // The pointer is at 150 on the screen and the window starts at 10.
    EXPECT_EQ(smallButtonMoves[0].x, 140);  // in the window's client coordinates

    // Clears any pending paint, so the check below shows that losing the hot state asked for a new
    // one.
    ui::validateRect(window_);
    // Outside the 20-pixel width: the hot bit goes, and the timer with it.
    flat.trackHover(window_, {30, 5});
    EXPECT_EQ(flat.bits & SmallButton::kHot, 0);
    EXPECT_TRUE(ui::needsPaint(window_));
    ui::advance(600);
    EXPECT_EQ(smallButtonMoves.size(), 1u);  // the timer is gone
}

}  // namespace
