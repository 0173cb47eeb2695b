// What lies over a control and takes its clicks or hides it: a drop-down
// combo box closes to one line with its list a window of its own, a group box
// lets the mouse through to the controls it frames and paints only its frame,
// and the driver's click fails when another window would take it.

#include <string>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

constexpr int32_t kLayerKind = 2001;
constexpr int32_t kLayerSize = 2002;
constexpr int32_t kLayerOptions = 2003;
constexpr int32_t kLayerFast = 2004;
constexpr int32_t kLayerTwo = 2006;

class CoveredControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        dialog_ = showDialog(u"qor.dialog.layers");
        ASSERT_NE(dialog_, nullptr);
        ui_.attach(dialog_);
    }
    // The visible list of a dropped combo box, or null.
    static WindowHandle droppedList() {
        WindowHandle found = nullptr;
        enumWindows([&](WindowHandle window) {
            if (getClassName(window) == COMBOLBOX_CLASS && isWindowVisible(window)) {
                found = window;
            }
            return found == nullptr;
        });
        return found;
    }
    static Point screenCentre(WindowHandle window) {
        Rect r;
        getWindowRect(window, r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    WindowHandle dialog_ = nullptr;
    UiDriver ui_;
};

TEST_F(CoveredControlsTest, ADropDownComboIsOneLineHighAndDropsItsListAsAWindowOfItsOwn) {
    const WindowHandle combo = ui_.control(kLayerKind);
    for (const char16_t* kind : {u"Ball", u"Flat", u"Bull"}) {
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(kind));
    }
    Rect closed;
    ASSERT_TRUE(getWindowRect(combo, closed));
    EXPECT_EQ(closed.height(), kComboLineHeight);
    Rect dropped;
    ASSERT_NE(sendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LParam>(&dropped)), 0);
    EXPECT_EQ(dropped.top, closed.top);
    EXPECT_GT(dropped.bottom, closed.bottom);

    // Closed, it leaves the field below it to the mouse.
    EXPECT_TRUE(ui_.click(kLayerSize)) << uitest::printable(ui_.dump());
    EXPECT_EQ(ui_.receivedBy(), ui_.control(kLayerSize));
    EXPECT_EQ(droppedList(), nullptr);

    // A click drops the list, which then holds the mouse: a click elsewhere only closes it.
    ASSERT_TRUE(ui_.click(kLayerKind));
    const WindowHandle list = droppedList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE), 1);
    EXPECT_EQ(getFocus(), combo);
    EXPECT_EQ(windowFromPoint(screenCentre(list)), list);
    EXPECT_FALSE(ui_.click(kLayerSize));
    EXPECT_EQ(ui_.receivedBy(), list);

    // An entry clicked in the list is chosen, and the list goes.
    Rect place;
    getWindowRect(list, place);
    click({place.left + 10, place.top + 1 + 2 * kComboItemHeight + kComboItemHeight / 2});
    pumpPending();
    EXPECT_EQ(ui_.selection(kLayerKind), 2);
    EXPECT_EQ(ui_.text(kLayerKind), u"Bull");
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDSTATE), 0);
    EXPECT_FALSE(isWindow(list));
    EXPECT_EQ(getCapture(), nullptr);

    // F4 drops it; Escape closes the list, not the dialog; a click outside closes it unchanged.
    ui_.key(VK_F4);
    EXPECT_NE(droppedList(), nullptr);
    ui_.key(VK_ESCAPE);
    EXPECT_EQ(droppedList(), nullptr);
    EXPECT_FALSE(isDialogEnded(dialog_));
    ASSERT_TRUE(ui_.click(kLayerKind));
    click(screenCentre(ui_.control(kLayerSize)));
    pumpPending();
    EXPECT_EQ(droppedList(), nullptr);
    EXPECT_EQ(ui_.selection(kLayerKind), 2);
    EXPECT_TRUE(ui_.click(kLayerSize));
}

TEST_F(CoveredControlsTest, AGroupBoxLetsTheMouseThroughAndPaintsOnlyItsFrame) {
    EXPECT_TRUE(ui_.click(kLayerFast)) << uitest::printable(ui_.dump());
    EXPECT_TRUE(ui_.checked(kLayerFast));
    EXPECT_TRUE(ui_.click(kLayerTwo));
    EXPECT_TRUE(ui_.checked(kLayerTwo));
    // Inside the frame but on no control, the point is the dialog's.
    Rect frame;
    getWindowRect(ui_.control(kLayerOptions), frame);
    EXPECT_EQ(windowFromPoint({frame.right - 3, frame.bottom - 3}), dialog_);

    Rect whole;
    getWindowRect(dialog_, whole);
    BitmapInfoHeader header;
    header.width = whole.width();
    header.height = whole.height();
    header.bitCount = 32;
    void* bits = nullptr;
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObject bitmap = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
    const GdiObject old = selectObject(dc, bitmap);
    sendMessage(dialog_, WM_PRINT, reinterpret_cast<WParam>(dc),
                PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    // The check box's mark is white inside, not covered by the box's face.
    Rect fast;
    getWindowRect(ui_.control(kLayerFast), fast);
    const int32_t middle = (fast.top + fast.bottom) / 2 - whole.top;
    EXPECT_EQ(getPixel(dc, fast.left - whole.left + 2, middle - 4), getSysColor(COLOR_WINDOW));
    // The frame is drawn.
    EXPECT_EQ(getPixel(dc, frame.left - whole.left, frame.bottom - 1 - whole.top),
              getSysColor(COLOR_BTNSHADOW));
    selectObject(dc, old);
    deleteObject(bitmap);
    deleteDC(dc);
}

TEST_F(CoveredControlsTest, TheDriversClickFailsWhenAnotherWindowWouldTakeIt) {
    const WindowHandle field = ui_.control(kLayerSize);
    Rect r;
    getWindowRect(field, r);
    Point corner{r.left, r.top};
    screenToClient(dialog_, corner);
    // A label that notifies takes the clicks of what it lies on.
    const WindowHandle cover = createWindow(0, u"Static", u"cover", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                                            corner.x, corner.y, r.width(), r.height(), dialog_, 2999);
    ASSERT_NE(cover, nullptr);
    setWindowPos(cover, kTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    setFocus(ui_.control(kLayerKind));
    const uint64_t before = getTickCount64();
    EXPECT_FALSE(ui_.click(kLayerSize));
    EXPECT_EQ(ui_.receivedBy(), cover);
    EXPECT_NE(getFocus(), field);
    // Clicks do not move the clock: timers fire only when a test moves it.
    EXPECT_TRUE(ui_.click(kLayerFast));
    EXPECT_TRUE(ui_.click(kLayerFast));
    EXPECT_FALSE(ui_.checked(kLayerFast));  // two clicks, no double click
    EXPECT_EQ(getTickCount64(), before);
    destroyWindow(cover);
    EXPECT_TRUE(ui_.click(kLayerSize));
    EXPECT_EQ(getFocus(), field);
}

}  // namespace
