// The sheet by keyboard: Tab leaves a multi-line edit (Ctrl+Tab types the
// tab), a refused entry keeps its page against Ctrl+Tab, the bottom row is
// walked left to right, and the sheet's own box and Reset follow the set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/pages/common/OperationPropertyPage.h"

namespace ui = platform::ui;
using OperationPage = OperationPropertyPage;

namespace {

class SheetKeyboardTest : public SheetPageTest {};

}  // namespace

TEST_F(SheetKeyboardTest, TabLeavesTheCommentAndCtrlTabTypesATab) {
    open(Strategy::PARALLEL, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"operation");
    typeOver(OperationPage::COMMENT, u"ab");
    driver.key(ui::VK_TAB);
    EXPECT_EQ(ui::getFocus(), driver.control(OperationPage::TOOL_X));
    driver.key(ui::VK_TAB, ui::kShift);
    EXPECT_EQ(ui::getFocus(), driver.control(OperationPage::COMMENT));
    EXPECT_EQ(driver.text(OperationPage::COMMENT), u"ab");
    ui::sendMessage(driver.control(OperationPage::COMMENT), ui::EM_SETSEL, 2, 2);
    driver.key(ui::VK_TAB, ui::kControl);
    EXPECT_EQ(driver.text(OperationPage::COMMENT), u"ab\t");
    EXPECT_EQ(sheet->getActivePageKey(), u"operation");
    EXPECT_EQ(ui::getFocus(), driver.control(OperationPage::COMMENT));
}

// As a click on a tab does: the refused entry keeps the focus and its page.
TEST_F(SheetKeyboardTest, ARefusedEntryKeepsItsPageAgainstCtrlTab) {
    for (const uint8_t key : {ui::VK_TAB, ui::VK_NEXT, ui::VK_PRIOR}) {
        SCOPED_TRACE(key);
        open(Strategy::PARALLEL, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"operation");
        typeOver(OperationPage::TOOL_X, u"abc");
        {
            ui::InteractionScript script;
            script.answer(ui::IDOK);
            driver.key(key, ui::kControl);
            EXPECT_EQ(script.remaining(), 0u);
        }
        EXPECT_EQ(sheet->getActivePageKey(), u"operation");
        EXPECT_EQ(ui::getFocus(), driver.control(OperationPage::TOOL_X));
        // Mended, the page changes and the focus goes with it.
        typeOver(OperationPage::TOOL_X, u"5");
        driver.key(key, ui::kControl);
        EXPECT_NE(sheet->getActivePageKey(), u"operation");
        const ui::WindowHandle focus = ui::getFocus();
        EXPECT_TRUE(focus != nullptr && ui::isWindowVisible(focus));
        EXPECT_NE(focus, driver.control(OperationPage::TOOL_X));
    }
}

TEST_F(SheetKeyboardTest, TabWalksTheBottomRowLeftToRight) {
    addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"operation");
    ui::setFocus(driver.control(ParametersPropertySheet::RESET));
    std::vector<int32_t> walked;
    for (int i = 0; i < 3; ++i) {
        driver.key(ui::VK_TAB);
        walked.push_back(static_cast<int32_t>(ui::getDlgCtrlId(ui::getFocus())));
    }
    // OK waits for a tool.
    EXPECT_EQ(walked, (std::vector<int32_t>{ParametersPropertySheet::GENERATE_TOOLPATH, ui::IDCANCEL,
                                            ParametersPropertySheet::HELP}));
    // And each of them lies right of the one before.
    int32_t left = -1;
    for (const int32_t id : {ParametersPropertySheet::RESET, ParametersPropertySheet::GENERATE_TOOLPATH,
                             ui::IDOK, ui::IDCANCEL, ParametersPropertySheet::HELP}) {
        ui::Rect rect;
        ui::getWindowRect(driver.control(id), rect);
        EXPECT_GT(rect.left, left) << id;
        left = rect.left;
    }
}

// The box shows what the set says after the whole set was reset, and a
// click stores what the box then shows.
TEST_F(SheetKeyboardTest, TheGenerateToolpathBoxFollowsTheSet) {
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.secondOption = false;
    open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"operation");
    EXPECT_FALSE(driver.checked(ParametersPropertySheet::GENERATE_TOOLPATH));
    sheet->resetAllToBuiltIn();
    ASSERT_TRUE(working().secondOption);
    EXPECT_TRUE(driver.checked(ParametersPropertySheet::GENERATE_TOOLPATH));
    ASSERT_TRUE(driver.click(ParametersPropertySheet::GENERATE_TOOLPATH));
    EXPECT_FALSE(working().secondOption);
    ASSERT_TRUE(driver.click(ParametersPropertySheet::GENERATE_TOOLPATH));
    EXPECT_TRUE(working().secondOption);
}

// Reset sent to a view sheet changes nothing.
TEST_F(SheetKeyboardTest, ResetChangesNothingInAReadOnlySheet) {
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.set(ParameterID::TOLERANCE, 0.5);
    set.comment = u"mine";
    open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_VIEW, u"operation");
    for (const char16_t* key : {u"operation", u"strategy"}) {
        sheet->selectPage(key);
        driver.pump();
        sheet->SendMessage(ui::WM_COMMAND, ParametersPropertySheet::RESET, 0);
        EXPECT_EQ(working().comment, u"mine");
        EXPECT_EQ(working().get<double>(ParameterID::TOLERANCE), 0.5);
    }
}
