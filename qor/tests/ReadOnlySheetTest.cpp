// A view sheet of every strategy driven as a person would: a text typed into
// every enabled field, every box and button clicked, another item chosen in every
// list, every spin stepped, the tool list's Delete key, the sheet's Reset and
// Generate toolpath box. The sheet takes none of it: its working set and the
// host's tools and holders stay as they were.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/tests/SheetTour.h"
#include "qor/tools/HolderSpecification.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolControl.h"

namespace control = mastercam::control;
namespace ui = platform::ui;

namespace {

class ReadOnlySheetTest : public SheetPageTest {};

// What the host holds of its tools: each slot's tool and holder, as text.
std::vector<std::string> hostTools() {
    std::vector<std::string> tools;
    for (const uint32_t slot : Tool::getToolSlots()) {
        const ToolSpecification tool = Tool::getToolFromSlot(slot);
        HolderSpecification holder;
        const std::u16string holderName = Tool::getHolder(slot, holder) ? holder.getName() : u"(none)";
        tools.push_back(std::to_string(slot) + " #" + std::to_string(tool.number) + " d" +
                        std::to_string(tool.diameter) + " s" + std::to_string(tool.spindleSpeed) + " f" +
                        std::to_string(tool.cuttingFeedrate) + " " +
                        std::string(holderName.begin(), holderName.end()));
    }
    return tools;
}

// Everything a person can do to one control of the page.
void tryControl(ui::UiDriver& on, ui::WindowHandle window) {
    const auto id = static_cast<int32_t>(ui::getDlgCtrlId(window));
    const std::string kind = sheettour::controlKind(window);
    // A disabled field takes no focus from a person.
    if (kind == "edit" && ui::isWindowEnabled(window)) {
        ui::setFocus(window);
        ui::sendMessage(window, ui::EM_SETSEL, 0, -1);
        on.type(id, u"7");
        on.key(ui::VK_TAB);
    } else if (kind == "combo box") {
        const auto items = static_cast<int32_t>(on.items(id).size());
        if (items > 1) {
            on.select(id, (on.selection(id) + 1) % items);
        }
    } else if (kind == "spin") {
        on.spinUp(id);
        on.spinDown(id);
        on.spinDown(id);
    } else if (kind == "SysListView32") {
        on.listKey(id, ui::VK_DELETE);
    } else if (kind == "check box" || kind == "radio button" || kind == "button") {
        on.click(id);
    }
}

}  // namespace

TEST_F(ReadOnlySheetTest, EveryInputOfAViewSheetIsRefusedAndNothingStored) {
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        SCOPED_TRACE(sheettour::strategySlug(strategy));
        control::HostScope fresh;
        mastercam::tp_tool record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.slot = 1;
        record.tool_no = 1;
        record.type = 10;
        record.dia = 10;
        record.metric = 1;
        ASSERT_TRUE(control::setTool(record));
        Parameters set(strategy, UNIT_MILLIMETERS);
        set.toolSlot = 1;
        set.tool = Tool::getToolFromSlot(1);
        set.comment = u"as stored";
        open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_VIEW, u"tool");
        const Parameters before = working();
        const std::vector<std::string> toolsBefore = hostTools();

        for (const sheettour::TourPage& page : sheettour::sheetPages(*sheet)) {
            SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
            ASSERT_TRUE(sheettour::showPage(*sheet, driver, page.tab));
            ui::UiDriver on(page.page->m_hWnd);
            for (ui::WindowHandle child = ui::getWindow(page.page->m_hWnd, ui::GW_CHILD); child != nullptr;
                 child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
                if (ui::isWindowVisible(child)) {
                    tryControl(on, child);
                }
            }
            sheet->SendMessage(ui::WM_COMMAND, ParametersPropertySheet::RESET, 0);
            driver.pump();
        }
        driver.click(ParametersPropertySheet::GENERATE_TOOLPATH);
        EXPECT_EQ(sheettour::setChanges(before, working()), std::vector<std::string>{});
        EXPECT_EQ(hostTools(), toolsBefore);
        // Nothing asked or told anything: a view sheet's read-only field
        // takes no text to refuse.
        for (const ui::InteractionRecord& record : ui::unscriptedInteractions()) {
            ADD_FAILURE() << "unscripted: " << std::string(record.name.begin(), record.name.end());
        }
        ui::clearInteractionJournal();
        sheet.reset();
    }
}
