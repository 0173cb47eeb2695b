// The checks of a dialog as drawn: texts that do not fit their controls and
// pictures that show nothing.

#include "platform/ui/dialogs/DrawnCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

using DrawnCheckTest = UiTest;

// Matches by substring, so a test can name a control without repeating the whole sentence of the
// fault.
bool mentions(const std::vector<std::string>& faults, const std::string& what) {
    for (const std::string& fault : faults) {
        if (fault.find(what) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Builds controls whose texts fit or overflow on purpose and compares the ids that
// `overflowingTexts` reports. The id is the last argument of `child`, and the faults name a
// control by its class and that id, as in "Static 2 ".
TEST_F(DrawnCheckTest, TextsWiderThanTheirControlsAreNamed) {
    const WindowHandle parent = topLevel();
    // The children all sit at 0,0 and overlap; the cases differ in kind, text, style and size.
    const auto child = [&](const char16_t* kind, const char16_t* text, uint32_t style, int32_t width,
                           int32_t height, intptr_t id) {
        return createWindow(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, parent, id);
    };
    child(u"Static", u"Tolerance", SS_LEFT, 120, 13, 1);
    child(u"Static", u"Maximum radial step (%)", SS_LEFT, 60, 13, 2);  // breaks onto a second line
    // Twice the height of the other labels, so a text that breaks onto a second line still fits
    // and must not be named.
    child(u"Static", u"Two lines of text that break", SS_LEFT, 90, 26, 3);
    child(u"Button", u"Spiral", BS_AUTOCHECKBOX, 60, 13, 4);
    child(u"Button", u"Order from bottom", BS_AUTOCHECKBOX, 50, 13, 5);
    child(u"Button", u"Step up", BS_AUTOCHECKBOX, 15, 15, 6);  // the box alone: its label stands elsewhere
    child(u"Button", u"...", BS_PUSHBUTTON, 17, 18, 7);
    // The frame is tall enough, but its caption is wider than 60, so height does not excuse a
    // group box.
    child(u"Button", u"Generate toolpath", BS_GROUPBOX, 60, 40, 8);
    // The first item fits the box of 90 and the second does not. The fault quotes the item itself,
    // which the last expectation checks.
    const WindowHandle combo = child(u"ComboBox", u"", CBS_DROPDOWNLIST, 90, 80, 9);
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(u"One way"));
    sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(u"Conventional milling, both ways"));
    // A list set wider than its box shows the long items whole.
    const WindowHandle wide = child(u"ComboBox", u"", CBS_DROPDOWNLIST, 90, 80, 11);
    sendMessage(wide, CB_ADDSTRING, 0, reinterpret_cast<LParam>(u"MULTIHEAD - tap right hand"));
    sendMessage(wide, CB_SETDROPPEDWIDTH, 200);
    // Made visible by the helper and hidden afterwards: its text could never fit 10 units, so its
    // absence from the faults shows that hidden controls are skipped.
    const WindowHandle hidden = child(u"Static", u"Hidden and far too long", SS_LEFT, 10, 13, 10);
    showWindow(hidden, SW_HIDE);

    const std::vector<std::string> faults = overflowingTexts(parent);
    // The space after the number ends the id, so "Static 1 " could not match a fault about "Static
    // 10 ".
    for (const char* id : {"Static 2 ", "Button 5 ", "Button 8 ", "ComboBox 9 "}) {
        EXPECT_TRUE(mentions(faults, id)) << id;
    }
    // The exact count proves the negative cases: controls 1, 3, 4, 6, 7, 10 and 11 add no fault,
    // and none of the four is named twice.
    EXPECT_EQ(faults.size(), 4u);
    EXPECT_TRUE(mentions(faults, "\"Conventional milling, both ways\""));
}

TEST_F(DrawnCheckTest, PicturesOfOneColourOrWithoutAnImageAreNamed) {
    const WindowHandle parent = topLevel();
    // Paints the two halves of a 16 by 16 bitmap in a memory device context. The caller owns the
    // bitmap and has to delete it.
    const auto bitmapOf = [](uint32_t left, uint32_t right) {
        const DeviceContextHandle dc = createCompatibleDC(nullptr);
        const GdiObject bitmap = createCompatibleBitmap(dc, 16, 16);
        const GdiObject old = selectObject(dc, bitmap);
        fillSolidRect(dc, {0, 0, 8, 16}, left);
        fillSolidRect(dc, {8, 0, 16, 16}, right);
        // The bitmap is taken out of the context before the context goes, so it is free for a
        // control to use.
        selectObject(dc, old);
        deleteDC(dc);
        return bitmap;
    };
    const GdiObject drawn = bitmapOf(rgb(255, 0, 0), rgb(255, 255, 255));
    // Both halves get the same colour, which makes a picture that exists but shows nothing.
    const GdiObject plain = bitmapOf(rgb(240, 240, 240), rgb(240, 240, 240));
    const auto picture = [&](intptr_t id, GdiObject bitmap) {
        // The id also sets the place: ids 1, 2 and 3 start at 20, 40 and 60, so pictures 16 wide
        // do not overlap.
        const WindowHandle made = createWindow(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP,
                                               static_cast<int32_t>(id) * 20, 0, 16, 16, parent, id);
        // Without a bitmap the message is not sent, which leaves a picture control that holds no
        // image.
        if (bitmap != nullptr) {
            sendMessage(made, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LParam>(bitmap));
        }
    };
    picture(1, drawn);
    picture(2, plain);
    picture(3, nullptr);
    std::vector<std::string> faults = blankPictures(parent, {});
    // Sorted so that the comparison does not depend on the order in which the children are
    // visited.
    std::sort(faults.begin(), faults.end());
    EXPECT_EQ(faults,
              (std::vector<std::string>{"Static 2 shows one colour only", "Static 3 holds no picture"}));
    // The windows go before the bitmaps because the controls refer to them until then; setting an
    // image does not hand over its ownership.
    destroyWindow(parent);
    deleteObject(drawn);
    deleteObject(plain);
}

}  // namespace
