// The report list: editing a cell in place (Escape, Enter, a click
// elsewhere, widening, alignment), lists of callback texts, selections and
// cell hit-tests.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mfcutil/widgets/ListWidget.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace {

namespace ui = platform::ui;
using mfcutil::widgets::InPlaceEdit;
using mfcutil::widgets::ListWidget;

constexpr char16_t kParentClass[] = u"QorListWidgetParent";
constexpr int32_t kListId = 9;

// Supplies callback texts ("row N") and keeps what each end of an edit said.
class Parent : public ui::CWnd {
public:
    // One finished edit as the parent was told of it. An empty optional means the edit was
    // cancelled, which differs from an edit that ended with an empty text.
    struct Ended {
        int32_t item;
        int32_t column;
        std::optional<std::u16string> text;
        uintptr_t idFrom;
    };
    std::vector<Ended> ended;
    int32_t textsAsked = 0;

protected:
    // Returning true marks the notification as handled, with the answer in `result`; the other
    // codes go on to the base class.
    bool OnNotify(ui::WParam wParam, ui::LParam lParam, ui::LResult* result) override {
        const auto* header = reinterpret_cast<const ui::NotifyHeader*>(lParam);
        if (header->code == ui::LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<ui::NotifyListDisplayInfo*>(lParam);
            ++textsAsked;
            // Only the last digit of the row is used, so row 12 would read "row 2"; the tests stay
            // at ten rows or fewer to keep the texts distinct.
            text_ = u"row " + std::u16string(1, static_cast<char16_t>(u'0' + info->item.item % 10));
            // The buffer is written only if a text was asked for and there is room for at least
            // the closing null.
            if ((info->item.mask & ui::LVIF_TEXT) != 0 && info->item.text != nullptr &&
                info->item.textMax > 0) {
                // One place is kept for the null, which copy() does not write. With room for 4,
                // "row 7" is cut to "row" and the null goes to index 3.
                const auto n = std::min<size_t>(text_.size(), static_cast<size_t>(info->item.textMax - 1));
                text_.copy(info->item.text, n);
                info->item.text[n] = 0;
            }
            *result = 0;
            return true;
        }
        if (header->code == ui::LVN_ENDLABELEDITW) {
            const auto* info = reinterpret_cast<const ui::NotifyListDisplayInfo*>(lParam);
            // The text is copied into a string of its own, so the entry does not depend on the
            // control's buffer after the notification. A null pointer becomes an empty optional.
            ended.push_back(
                {info->item.item, info->item.subItem,
                 info->item.text != nullptr ? std::optional<std::u16string>(info->item.text) : std::nullopt,
                 header->idFrom});
            *result = 0;
            return true;
        }
        return ui::CWnd::OnNotify(wParam, lParam, result);
    }

private:
    std::u16string text_;
};

class ListWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class outlives a single test, so it is registered only the first time.
        if (!ui::isClassRegistered(kParentClass)) {
            ui::registerClass(kParentClass, ui::defWindowProcedure);
        }
        ASSERT_TRUE(parent_.CreateEx(0, kParentClass, u"parent", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE,
                                     {0, 0, 500, 300}, nullptr, 0));
        ASSERT_TRUE(list_.Create(ui::WS_VISIBLE | ui::LVS_REPORT, {0, 0, 300, 200}, &parent_, kListId));
        list_.InsertColumn(0, u"Name", ui::LVCFMT_LEFT, 80);
        list_.InsertColumn(1, u"Value", ui::LVCFMT_RIGHT, 60);
        // Too narrow to edit. The columns cover x 0 to 79, 80 to 139 and 140 to 143, which leaves
        // the rest of the 300-pixel list without a cell.
        list_.InsertColumn(2, u"Narrow", ui::LVCFMT_LEFT, 4);
        for (int32_t i = 0; i < 3; ++i) {
            list_.InsertItem(i, u"item");
            list_.SetItemText(i, 1, u"12.5");
        }
    }
    // Destroying the parent takes its child windows with it, the list included.
    void TearDown() override { parent_.DestroyWindow(); }
    InPlaceEdit* editFocused() const {
        return dynamic_cast<InPlaceEdit*>(ui::CWnd::FromHandlePermanent(ui::getFocus()));
    }

    Parent parent_;
    ListWidget list_;
};

TEST_F(ListWidgetTest, AnInPlaceEditEndsWithTheTypedTextOrNullWhenCancelled) {
    struct Case {
        const char* what;
        int ending;  // 0 Escape, 1 Enter, 2 a click elsewhere, 3 a scroll of the list
        std::optional<std::u16string> text;
    };
    // Every way of ending but Escape keeps the typed text. The whole sequence runs on the same
    // cell, which still reads "12.5" each time because the parent only records the new text.
    for (const Case& c : {Case{"Escape", 0, std::nullopt}, Case{"Enter", 1, u"7"},
                          Case{"focus elsewhere", 2, u"7"}, Case{"scroll", 3, u"7"}}) {
        // Dropping the previous round's entry lets the size check below prove exactly one
        // notification per edit.
        parent_.ended.clear();
        InPlaceEdit* edit = list_.editCell(1, 1);
        ASSERT_NE(edit, nullptr) << c.what;
        // The handle is saved now, since the window is expected to be gone by the time it is
        // checked.
        const ui::WindowHandle window = edit->m_hWnd;
        EXPECT_EQ(ui::getFocus(), window) << c.what;
        EXPECT_EQ(edit->GetWindowText(), u"12.5") << c.what;
        EXPECT_EQ(edit->GetDlgCtrlID(), InPlaceEdit::kControlId);
        EXPECT_NE(edit->GetStyle() & ui::ES_RIGHT, 0u) << "a right-aligned column";
        // The edit opens with its whole text selected, so one character turns "12.5" into "7" and
        // not "12.57".
        edit->SendMessage(ui::WM_CHAR, u'7', 0);  // replaces the selected text
        switch (c.ending) {
            case 0:
                edit->SendMessage(ui::WM_CHAR, ui::VK_ESCAPE, 0);
                break;
            case 1:
                edit->SendMessage(ui::WM_CHAR, ui::VK_RETURN, 0);
                break;
            case 2:
                parent_.SetFocus();
                break;
            default:
                // The scroll is sent to the list, not to the edit, and must end the edit as a loss
                // of focus does.
                list_.SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
                break;
        }
        // Lets posted messages run before the checks, so that an end handled late, or reported
        // twice, is seen.
        ui::pumpPending();
        EXPECT_FALSE(ui::isWindow(window)) << c.what;
        ASSERT_EQ(parent_.ended.size(), 1u) << c.what;
        EXPECT_EQ(parent_.ended[0].item, 1) << c.what;
        EXPECT_EQ(parent_.ended[0].column, 1) << c.what;
        EXPECT_EQ(parent_.ended[0].text, c.text) << c.what;
        EXPECT_EQ(parent_.ended[0].idFrom, static_cast<uintptr_t>(InPlaceEdit::kControlId)) << c.what;
    }
}

TEST_F(ListWidgetTest, TypingWidensTheEditUpToTheListsEdge) {
    InPlaceEdit* edit = list_.editCell(0, 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetStyle() & (ui::ES_RIGHT | ui::ES_CENTER), 0u);
    // Measured afresh on each call, because the edit resizes itself while characters arrive.
    const auto width = [&] {
        ui::Rect rect;
        ui::getWindowRect(edit->m_hWnd, rect);
        return rect.right - rect.left;
    };
    // The edit starts as wide as its column.
    EXPECT_EQ(width(), 80);
    for (char16_t ch : std::u16string(u"abcdefghijklmnopqrstuvw")) {
        edit->SendMessage(ui::WM_CHAR, ch, 0);
    }
    const int32_t widened = width();
    EXPECT_GT(widened, 80);
    // Far more text than the list can show, so the growth has to stop at the limit.
    for (int i = 0; i < 80; ++i) {
        edit->SendMessage(ui::WM_CHAR, u'x', 0);
    }
    ui::Rect client;
    ui::getClientRect(list_.m_hWnd, client);
    EXPECT_EQ(width(), client.right);  // the edit starts at the list's left edge
    // Ends the edit while the list still exists, before the fixture tears the windows down.
    edit->SendMessage(ui::WM_CHAR, ui::VK_ESCAPE, 0);
}

TEST_F(ListWidgetTest, CellsThatCannotBeEditedGiveNoEdit) {
    EXPECT_EQ(list_.editCell(0, 2), nullptr);  // 4 pixels wide
    EXPECT_EQ(list_.editCell(0, 3), nullptr);  // no such column
    EXPECT_EQ(list_.editCell(7, 0), nullptr);  // no such row
    // Negative columns are refused like those past the end; valid rows and columns both run from 0
    // to 2.
    EXPECT_EQ(list_.editCell(0, -1), nullptr);
}

TEST_F(ListWidgetTest, ItemCountsTakeTheirTextsFromTheParent) {
    list_.DeleteAllItems();
    // The counts shrink, grow again and then repeat, so rows that are dropped, added back or left
    // unchanged must all still ask for their text.
    for (int32_t n : {10, 4, 10, 10}) {
        list_.setItemCount(n);
        EXPECT_EQ(list_.GetItemCount(), n);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(list_.getCellText(i, 0), u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i)))
                << n << " " << i;
        }
    }
    EXPECT_GT(parent_.textsAsked, 0);
}

TEST_F(ListWidgetTest, SelectionsAndCellHitTests) {
    EXPECT_EQ(list_.getSelectedItem(), -1);
    EXPECT_FALSE(list_.hasSelection());
    // With false the item joins the selection and the others keep theirs. The rows are selected as
    // 2, 0 but must be listed in ascending order.
    list_.selectItem(2, false);
    list_.selectItem(0, false);
    std::vector<int32_t> items;
    list_.getSelectedItems(items);
    EXPECT_EQ(items, (std::vector<int32_t>{0, 2}));
    list_.invertSelection();
    // The same vector is passed each time: the call replaces its contents and does not append to
    // them.
    list_.getSelectedItems(items);
    EXPECT_EQ(items, std::vector<int32_t>{1});
    list_.selectAll();
    // With true the item becomes the only one selected, even after all three were.
    list_.selectItem(2, true);
    list_.getSelectedItems(items);
    EXPECT_EQ(items, std::vector<int32_t>{2});
    ui::Rect row;
    list_.GetItemRect(1, row, ui::LVIR_BOUNDS);
    // The middle of row 1, so that only x decides which cell is hit.
    const int32_t y = (row.top + row.bottom) / 2;
    EXPECT_EQ(list_.hitTestCell({row.left + 10, y}), std::make_pair(1, 0));
    // 100 lies in the second column, 80 to 139. 290 is beyond the last column, and the hit test
    // then gives -1 for the row too, although y is on a row.
    EXPECT_EQ(list_.hitTestCell({row.left + 100, y}), std::make_pair(1, 1));
    EXPECT_EQ(list_.hitTestCell({row.left + 290, y}), std::make_pair(-1, -1));
}

}  // namespace
