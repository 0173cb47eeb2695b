// What controls look like when drawn (WM_PRINT): progress bars fill along
// their direction, a toolbar shows its buttons' images, and a rich edit shows
// its text in each character's format.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/ToolBarCtrl.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DrawnCheck.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Picture;
using uitest::UiTest;

using ControlFacesTest = UiTest;

TEST_F(ControlFacesTest, AProgressBarFillsAlongItsDirectionAndAnUprightOneFromTheBottom) {
    const WindowHandle parent = topLevel();
    const uint32_t done = getSysColor(COLOR_HIGHLIGHT);
    const struct {
        uint32_t style;
        int32_t width;
        int32_t height;
    } cases[] = {{0, 102, 12}, {PBS_VERTICAL, 12, 102}};
    for (const auto& c : cases) {
        const WindowHandle bar = createWindow(0, PROGRESS_CLASS, u"", WS_CHILD | WS_VISIBLE | c.style, 0, 0,
                                              c.width, c.height, parent, 1);
        sendMessage(bar, PBM_SETPOS, 25);
        const Picture picture(bar);
        const bool upright = c.style == PBS_VERTICAL;
        // A quarter done: 25 of the 100 pixels inside the frame, at the start.
        for (int32_t along = 1; along <= 100; ++along) {
            const int32_t x = upright ? c.width / 2 : along;
            const int32_t y = upright ? c.height - 1 - along : c.height / 2;
            EXPECT_EQ(picture.at(x, y) == done, along <= 25) << c.style << " at " << along;
        }
        destroyWindow(bar);
    }
}

TEST_F(ControlFacesTest, ADisabledCheckBoxOrRadioButtonShowsNoLiveWhiteBox) {
    const WindowHandle parent = topLevel();
    for (const uint32_t kind : {BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON}) {
        for (const bool enabled : {true, false}) {
            const WindowHandle button =
                createWindow(0, u"Button", u"Keep", WS_CHILD | WS_VISIBLE | kind, 0, 0, 80, 16, parent, 1);
            enableWindow(button, enabled);
            const Picture picture(button);
            // The middle of the mark, empty while unchecked.
            EXPECT_EQ(picture.at(6, 8), getSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE))
                << kind << (enabled ? " enabled" : " disabled");
            destroyWindow(button);
        }
    }
}

// A check box, radio button or push button with BS_MULTILINE breaks a caption
// too long for one line between its words, the lines centred together on the
// box's height, as the check of a dialog's texts takes it; without the style
// the caption keeps to one line across the middle.
TEST_F(ControlFacesTest, AMultiLineButtonBreaksItsCaptionIntoLinesCentredInItsBox) {
    const WindowHandle parent = topLevel();
    constexpr int32_t kWidth = 90;
    constexpr int32_t kHeight = 48;
    const int32_t line = detail::textBlock(nullptr, u"X", 0, DT_SINGLELINE).cy;
    for (const uint32_t kind : {BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_PUSHBUTTON}) {
        for (const bool multiLine : {true, false}) {
            const WindowHandle button =
                createWindow(0, u"Button", u"Follow the containment boundary",
                             WS_CHILD | WS_VISIBLE | kind | (multiLine ? BS_MULTILINE : 0u), 0, 0, kWidth,
                             kHeight, parent, 1);
            const Picture picture(button);
            // The rows with ink in the caption's room (past the mark, inside a push button's frame).
            const int32_t left = kind == BS_PUSHBUTTON ? 3 : 17;
            int32_t top = kHeight;
            int32_t bottom = 0;
            for (int32_t y = 0; y < kHeight; ++y) {
                if (picture.count({left, y, kWidth - 3, y + 1}, [](uint32_t p) { return redOf(p) < 128; }) >
                    0) {
                    top = std::min(top, y);
                    bottom = y + 1;
                }
            }
            const std::string what = std::to_string(kind) + (multiLine ? " multi-line" : " one line");
            ASSERT_LT(top, bottom) << what;
            if (multiLine) {
                EXPECT_GT(bottom - top, line) << what;
            } else {
                EXPECT_LE(bottom - top, line) << what;
            }
            EXPECT_LE(std::abs(top - (kHeight - bottom)), 3) << what << ": " << top << " to " << bottom;
            EXPECT_EQ(overflowingTexts(parent).empty(), multiLine) << what;
            destroyWindow(button);
        }
    }
}

TEST_F(ControlFacesTest, AToolBarShowsEachButtonsImageAndADisabledOneFromTheDisabledList) {
    const WindowHandle parent = topLevel();
    CToolBarCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, Rect{0, 0, 100, 22}, CWnd::FromHandle(parent), 1));
    // One 16 x 16 picture of one colour in each list.
    const auto listOf = [](uint32_t colour) {
        const ImageListHandle list = imageListCreate(16, 16, ILC_COLOR24, 0, 1);
        const DeviceContextHandle dc = createCompatibleDC(nullptr);
        const GdiObject bitmap = createCompatibleBitmap(dc, 16, 16);
        const GdiObject old = selectObject(dc, bitmap);
        fillSolidRect(dc, {0, 0, 16, 16}, colour);
        selectObject(dc, old);
        imageListAdd(list, bitmap);
        deleteObject(bitmap);
        deleteDC(dc);
        return list;
    };
    const ImageListHandle normal = listOf(rgb(255, 0, 0));
    const ImageListHandle disabled = listOf(rgb(128, 128, 128));
    bar.SetImageList(normal);
    bar.SetDisabledImageList(disabled);
    ToolBarButton buttons[2];
    buttons[0].command = 100;
    buttons[1].command = 101;
    buttons[1].state = 0;
    ASSERT_TRUE(bar.AddButtons(2, buttons));
    Rect first;
    Rect second;
    ASSERT_TRUE(bar.GetItemRect(100, first));
    ASSERT_TRUE(bar.GetItemRect(101, second));
    {
        const Picture picture(bar.m_hWnd);
        EXPECT_EQ(picture.at((first.left + first.right) / 2, (first.top + first.bottom) / 2), rgb(255, 0, 0));
        EXPECT_EQ(picture.at((second.left + second.right) / 2, (second.top + second.bottom) / 2),
                  rgb(128, 128, 128));
    }
    bar.DestroyWindow();
    imageListDestroy(normal);
    imageListDestroy(disabled);
}

TEST_F(ControlFacesTest, ARichEditShowsItsTextInEachCharactersFormatBrokenIntoLines) {
    const WindowHandle parent = topLevel();
    const WindowHandle edit =
        createWindow(0, RICHEDIT_CLASS, u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 80, parent, 1);
    // Three lines: plain, red and underlined, then one too long for the width.
    const std::u16string words(20, u'w');
    setWindowText(edit, u"plain\r\nred line\r\n" + words + u" " + words);
    sendMessage(edit, EM_SETSEL, 7, 15);
    CharFormat red;
    red.mask = CFM_COLOR | CFM_UNDERLINE;
    red.effects = CFE_UNDERLINE;
    red.textColor = rgb(255, 0, 0);
    sendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LParam>(&red));

    const Picture picture(edit);
    const int32_t line = 13;
    // Glyphs may be smoothed: ink is any grey darker than the background, red any reddish pixel.
    const auto isRed = [](uint32_t p) { return redOf(p) > greenOf(p) + 60 && redOf(p) > blueOf(p) + 60; };
    const auto isInk = [](uint32_t p) {
        return redOf(p) < 200 && std::abs(int(redOf(p)) - int(greenOf(p))) < 16 &&
               std::abs(int(redOf(p)) - int(blueOf(p))) < 16;
    };
    const Rect first{0, 1, 200, 1 + line};
    const Rect second{0, 1 + line, 200, 1 + 2 * line};
    EXPECT_GT(picture.count(first, isInk), 0);
    EXPECT_EQ(picture.count(first, isRed), 0);
    EXPECT_EQ(picture.count(second, isInk), 0);
    // The underline runs unbroken under the eight red characters.
    const DeviceContextHandle measure = createCompatibleDC(nullptr);
    selectObject(measure, getStockObject(DEFAULT_GUI_FONT));
    Size red8;
    getTextExtentPoint32(measure, u"red line", red8);
    deleteDC(measure);
    EXPECT_EQ(picture.count({2, 1 + line + 12, 2 + red8.cx, 1 + line + 13},
                            [](uint32_t p) { return p == rgb(255, 0, 0); }),
              red8.cx);
    // The two long words stand on lines of their own.
    for (int n = 2; n < 4; ++n) {
        EXPECT_GT(picture.count({0, 1 + n * line, 200, 1 + (n + 1) * line}, isInk), 0) << n;
    }
    EXPECT_EQ(picture.count({0, 1 + 4 * line, 200, 80}, isInk), 0);
}

}  // namespace

namespace {

// A disabled spin shows grey arrows, an enabled one arrows in the text colour.
TEST_F(ControlFacesTest, ADisabledSpinShowsGreyArrows) {
    const WindowHandle parent = topLevel();
    for (const bool enabled : {true, false}) {
        const WindowHandle spin =
            createWindow(0, UPDOWN_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 16, 22, parent, 1);
        enableWindow(spin, enabled);
        const Picture picture(spin);
        const Rect all{0, 0, picture.width, picture.height};
        const auto ink = [](uint32_t colour) { return [colour](uint32_t p) { return p == colour; }; };
        EXPECT_EQ(picture.count(all, ink(getSysColor(COLOR_BTNTEXT))) > 0, enabled);
        EXPECT_EQ(picture.count(all, ink(getSysColor(COLOR_GRAYTEXT))) > 0, !enabled);
        destroyWindow(spin);
    }
}

// A report list draws its column titles in the header over its top band and,
// with full-row selection, the selected row highlighted across every column.
TEST_F(ControlFacesTest, AReportListShowsItsTitlesAndSelectsWholeRows) {
    const WindowHandle parent = topLevel();
    const WindowHandle list =
        createWindow(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 80, parent, 1);
    insertListColumn(list, 0, u"Index", 60);
    insertListColumn(list, 1, u"Translated message", 120);
    insertListItem(list, 0, u"1");
    setListItemText(list, 0, 1, u"Tolerance");
    setListItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
    Rect row;
    ASSERT_TRUE(getListItemRect(list, 0, LVIR_BOUNDS, row));
    const auto highlighted = [](uint32_t p) { return p == getSysColor(COLOR_HIGHLIGHT); };
    const Rect secondCell{70, row.top + 1, 170, row.bottom - 1};
    {
        const Picture picture(list);
        // The titles: ink on the header's face.
        EXPECT_GT(
            picture.count({2, 2, 198, kListHeaderHeight - 2}, [](uint32_t p) { return redOf(p) < 128; }), 0);
        EXPECT_EQ(picture.count(secondCell, highlighted), 0);  // only the first column is selected
    }
    sendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    EXPECT_EQ(sendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE), static_cast<LResult>(LVS_EX_FULLROWSELECT));
    const Picture picture(list);
    EXPECT_GT(picture.count(secondCell, highlighted), 0);
    // Its text is in the highlight's text colour, readable on it.
    EXPECT_GT(picture.count(secondCell, [](uint32_t p) { return p == getSysColor(COLOR_HIGHLIGHTTEXT); }), 0);
    destroyWindow(list);
}

// A tree with buttons shows a plus on a closed branch and a minus on an open one.
TEST_F(ControlFacesTest, ATreeShowsButtonsOnItsBranches) {
    const WindowHandle parent = topLevel();
    const WindowHandle tree = createWindow(
        0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0,
        200, 80, parent, 1);
    const TreeItemHandle root = insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"Chain");
    insertTreeItem(tree, root, TVI_LAST, u"Line");
    TreeItemIndent at;
    ASSERT_TRUE(getTreeItemIndent(tree, root, at));
    EXPECT_TRUE(at.button);
    const auto inkIn = [&](const Rect& r) {
        const Picture picture(tree);
        return picture.count(r, [](uint32_t p) { return p == getSysColor(COLOR_WINDOWTEXT); });
    };
    const int32_t closed = inkIn(at.cell);
    sendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LParam>(root));
    const int32_t open = inkIn(at.cell);
    EXPECT_GT(open, 0);       // the minus
    EXPECT_GT(closed, open);  // the plus has its upright stroke as well
    destroyWindow(tree);
}

}  // namespace
