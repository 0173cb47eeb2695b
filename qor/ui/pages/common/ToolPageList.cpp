// The tool list of the tool page: the host's tools of the active machine
// group in number order, the operation's tool taken from the item chosen,
// and the list's keys, double click and menu.

#include <algorithm>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/ToolTypeText.h"
#include "qor/ui/pages/common/ToolParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::ContextMenu;
using mfcutil::widgets::QuestionAnswer;
using mfcutil::widgets::QuestionButtons;

namespace {

// The ampersand marks the key that picks a menu item. In these English texts the six letters E, D,
// N, L, B and T all differ, so one key press picks one item.
const Message LIST_MENU_EDIT = "&Edit tool...";
const Message LIST_MENU_DUPLICATE = "&Duplicate tool";
const Message LIST_MENU_NEW = "Create &new tool...";
const Message LIST_MENU_HOST_LIBRARY = "Get from &library...";
const Message LIST_MENU_TOOL_LIBRARY = "Tool li&brary...";
const Message LIST_MENU_TOOL_MANAGER = "&Tool manager...";
const Message LIST_REMOVE_CAPTION = "Remove tool";
const Message LIST_REMOVE_QUESTION = "Do you really want to remove the selected tool?";
const Message LIST_DETACH_CAPTION = "Update Tool";
const Message LIST_DETACH_USED = "The selected tool is used by other operations.";
const Message LIST_DETACH_QUESTION = "Do you want to detach the tool from all operations?";

// The pictures of tool types 0 to 20 in the tool pictures.
constexpr int32_t LIST_IMAGES[] = {0, 3, 1, 2, 20, 10, 11, 19, 12, 13, 14, 15, 16, 17, 18, 4, 5, 6, 7, 8, 9};

// A length of b in a's unit.
double inUnitOf(const ToolSpecification& a, const ToolSpecification& b, double length) {
    if (a.unit == b.unit) {
        return length;
    }
    // Only two units are told apart. With a in millimeters, b's 0.5 inches become 12.7; otherwise
    // b is taken as metric and 12.7 becomes 0.5.
    return a.unit == UNIT_MILLIMETERS ? length * 25.4 : length / 25.4;
}

}  // namespace

// Gives a label of two lines: "#5 - " with the diameter and its unit for tool 5, then the text of
// its type. A unit other than inches is written as mm.
std::u16string toolListItemText(const ToolSpecification& tool) {
    const std::u16string unit = tool.unit == UNIT_INCHES ? u"\"" : u"mm";
    return format(u"#%1 - %2%3\n%4", static_cast<int64_t>(tool.number), tool.diameter, unit,
                  toolTypeText(tool.type));
}

// Both bounds are tested because the type indexes the table directly: type 1 gives picture 3 and
// type 4 picture 20, while -1 and 21 lie outside the 21 entries and give 0.
int32_t toolImageIndex(int32_t type) {
    // Types outside the table show the unspecified tool.
    return type >= 0 && type < static_cast<int32_t>(std::size(LIST_IMAGES)) ? LIST_IMAGES[type] : 0;
}

// Compares by number, then diameter, corner radius and taper angle; a later key counts only when
// the earlier ones are equal. Type and slot take no part, so two tools alike in the four keys are
// equivalent and keep the order in which the host gave them.
bool toolListOrder(const ToolSpecification& a, const ToolSpecification& b) {
    if (a.number != b.number) {
        return a.number < b.number;
    }
    // Lengths are compared in a's unit, as the bare numbers would mislead: against a 0.5 inch
    // tool, a 12 mm tool counts as about 0.472 and comes first.
    const double diameter = inUnitOf(a, b, b.diameter);
    if (a.diameter != diameter) {
        return a.diameter < diameter;
    }
    const double radius = inUnitOf(a, b, b.cornerRadius);
    if (a.cornerRadius != radius) {
        return a.cornerRadius < radius;
    }
    return a.taperAngle < b.taperAngle;
}

// The slot is kept in three places, the page, the working set and the sheet, and this keeps them
// equal. It loads neither the tool's record nor the fields, so callers that change the tool put
// the record in place first and call loadControls afterwards.
void ToolParametersPropertyPage::setToolSlot(uint32_t slot) {
    selectedSlot_ = slot;
    getSheet().getWorkingSet().toolSlot = slot;
    getSheet().selectToolSlot(slot);
}

// Rebuilds all rows, so a row index taken earlier may then stand for another tool; only slots
// carry over. With takeSelection the selected row's tool is read from the host again, even if its
// slot is the same as before.
void ToolParametersPropertyPage::fillToolList(bool takeSelection) {
    toolList_.DeleteAllItems();
    std::vector<Tool> tools = Tool::getToolsOfActiveMachineGroup();
    // Stable: the unit conversion need not give a strict order.
    std::stable_sort(tools.begin(), tools.end(),
                     [](const Tool& a, const Tool& b) { return toolListOrder(a.tool, b.tool); });
    // Stays 0 when the remembered slot is not among the tools, which selects the first row.
    int32_t remembered = 0;
    for (size_t i = 0; i < tools.size(); ++i) {
        // The list item only points into this string, so it has to live until InsertItem returns.
        std::u16string text = toolListItemText(tools[i].tool);
        ui::ListItem item;
        item.mask = ui::LVIF_TEXT | ui::LVIF_IMAGE | ui::LVIF_PARAM;
        item.item = static_cast<int32_t>(i);
        item.text = text.data();
        item.image = toolImageIndex(tools[i].tool.type);
        // The slot travels with the row. GetItemData reads it back and selectToolBySlot searches
        // for it.
        item.param = static_cast<ui::LParam>(tools[i].slot);
        toolList_.InsertItem(item);
        if (tools[i].slot == selectedSlot_) {
            remembered = static_cast<int32_t>(i);
        }
    }
    toolList_.SendMessage(ui::LVM_SETHOTITEM, static_cast<ui::WParam>(remembered), 0);
    // Sets the selection without the focus. onToolListItemChanged looks for the focus bit, so
    // marking the row here does not by itself ask for the tool to be taken.
    toolList_.SetItemState(remembered, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    toolList_.EnsureVisible(remembered, false);
    if (takeSelection) {
        takeSelectedTool(true);
    }
}

// Selects the row that carries the slot and leaves the selection alone when no row does. Slot 0 is
// accepted and ignored, so the edit command can pass on its result unchecked.
void ToolParametersPropertyPage::selectToolBySlot(uint32_t slot) {
    if (slot == 0) {
        return;
    }
    ui::ListFindInfo find;
    find.flags = ui::LVFI_PARAM;
    find.param = static_cast<ui::LParam>(slot);
    const int32_t item = toolList_.FindItem(find);
    if (item >= 0) {
        // The focus makes the page take the tool.
        toolList_.SetItemState(item, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                               ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        toolList_.EnsureVisible(item, false);
    }
}

// Copies the selected row's tool from the host into the working set and brings fields and other
// pages up to date. Without a selection, force decides: true goes on to the branch for no tool,
// false leaves the operation as it is.
void ToolParametersPropertyPage::takeSelectedTool(bool force) {
    const int32_t item = toolList_.GetNextItem(-1, ui::LVNI_SELECTED);
    toolList_.SendMessage(ui::LVM_SETHOTITEM, static_cast<ui::WParam>(item), 0);
    if (!force && item < 0) {
        return;
    }
    Parameters& p = getSheet().getWorkingSet();
    ParametersPropertySheet& sheet = getSheet();
    const auto slot = item >= 0 ? static_cast<uint32_t>(toolList_.GetItemData(item)) : 0u;
    // A row can outlast its tool in the host, so the slot is checked before it is read. In this
    // branch only the slot is cleared; p.tool keeps the former record, and slot 0 is what makes
    // the fields show empty.
    if (slot == 0 || !Tool::exists(slot)) {
        setToolSlot(0);
        loadControls();
    } else {
        // Replaces the whole record, including offsets, speed and feedrates entered on the page
        // for the former tool.
        p.tool = Tool::getToolFromSlot(slot);
        p.toolSlot = slot;
        ToolSpecification& tool = p.tool;
        if (MasterCam::isFeedCalculationFromTool()) {
            // Drills and boring bars bring the cycle with its pecks and dwell. Taps bring the
            // cycle type alone, so the operation's peck and dwell values stay.
            if (tool.type == TOOL_DRILL || tool.type == TOOL_BORING_BAR) {
                p.set(ParameterID::DRILLING_CYCLE, tool.cycleType);
                p.set(ParameterID::FIRST_PECK, tool.peck1);
                p.set(ParameterID::SUBSEQUENT_PECK, tool.peck2);
                p.set(ParameterID::PECK_CLEARANCE, tool.peckClearance);
                p.set(ParameterID::DWELL, tool.dwell);
                sheet.updateCyclePage();
            } else if (tool.type == TOOL_TAP_RIGHT_HAND || tool.type == TOOL_TAP_LEFT_HAND) {
                p.set(ParameterID::DRILLING_CYCLE, tool.cycleType);
                sheet.updateCyclePage();
            }
            // Applies to every tool type, but like the cycle only while the host takes feeds from
            // the tool.
            p.coolant = tool.hostCoolant;
        }
        // Has to come after the record is copied, which would overwrite the offsets, and before
        // loadControls shows them.
        offsetsFromNumber(tool);
        setToolSlot(slot);
        loadControls();
    }
    p.updateAbsoluteValues(p.tool.diameter);
    sheet.updateLinkingPages();
}

// Asks, removes the tool in the host and moves on to a neighbouring row. Answering a question with
// anything but yes ends the removal with the list unchanged.
void ToolParametersPropertyPage::removeTool(int32_t item) {
    ParametersPropertySheet& sheet = getSheet();
    if (Options::options().get().askBeforeRemoval &&
        mfcutil::widgets::askQuestion(sheet.m_hWnd, getMessageText(LIST_REMOVE_CAPTION),
                                      getMessageText(LIST_REMOVE_QUESTION),
                                      QuestionButtons::YesNo) != QuestionAnswer::Yes) {
        return;
    }
    const auto slot = static_cast<uint32_t>(toolList_.GetItemData(item));
    if (slot == 0) {
        return;
    }
    // Found before the removal, because refilling the list renumbers the rows. Of five rows,
    // removing row 1 picks row 2, removing the last row 4 picks row 3, and a single row leaves 0.
    uint32_t neighbour = 0;
    if (item + 1 < toolList_.GetItemCount()) {
        neighbour = static_cast<uint32_t>(toolList_.GetItemData(item + 1));
    } else if (item > 0) {
        neighbour = static_cast<uint32_t>(toolList_.GetItemData(item - 1));
    }
    if (Tool::isUsedByOtherOperations(sheet.getOperationId(), slot)) {
        if (mfcutil::widgets::askQuestion(
                sheet.m_hWnd, getMessageText(LIST_DETACH_CAPTION),
                getMessageText(LIST_DETACH_USED) + u"\n\n" + getMessageText(LIST_DETACH_QUESTION),
                QuestionButtons::YesNo) != QuestionAnswer::Yes) {
            return;
        }
        // Detaching comes before the removal, once the user has agreed to it.
        MasterCam::detachToolFromOperations(static_cast<int32_t>(slot));
    }
    if (Tool::removeTool(sheet.getOperationId(), slot)) {
        // The selection is not taken here, since the tool to take is the neighbour and not
        // whichever row the refill marks.
        fillToolList(false);
        if (neighbour != 0) {
            selectToolBySlot(neighbour);
        } else {
            setToolSlot(0);
            loadControls();
        }
    }
    SetFocus();
}

// Writes one row's label anew from the host's current record. A row without a slot first causes a
// full refill, after which the slot is read again at the same index.
void ToolParametersPropertyPage::refreshToolItem(int32_t item) {
    if (item < 0) {
        return;
    }
    if (toolList_.GetItemData(item) == 0) {
        fillToolList(true);
    }
    const auto slot = static_cast<uint32_t>(toolList_.GetItemData(item));
    toolList_.SetItemText(item, 0, toolListItemText(Tool::getToolFromSlot(slot)));
}

void ToolParametersPropertyPage::onToolListItemChanged(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    // For this notification the list sends a larger structure that begins with the header, which
    // is what allows the cast.
    const auto* change = reinterpret_cast<const ui::NotifyListView*>(header);
    // One click can send several state changes. Only the one that gives a row the focus takes the
    // tool, not those for a row that loses it.
    if ((change->newState & ui::LVIS_FOCUSED) != 0) {
        takeSelectedTool(false);
    }
    getSheet().updateHolderPage();
}

void ToolParametersPropertyPage::onToolListKeyDown(ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    const auto* key = reinterpret_cast<const ui::NotifyListKeyDown*>(header);
    const int32_t item = toolList_.GetNextItem(-1, ui::LVNI_SELECTED);
    if (key->key == ui::VK_DELETE && item >= 0) {
        removeTool(item);
    }
}

// Edits the selected tool in the host. A result of 0 leaves the list as it is; otherwise the
// refill takes the remembered tool again and the returned slot is then selected.
void ToolParametersPropertyPage::onToolListDoubleClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    const int32_t item = toolList_.GetNextItem(-1, ui::LVNI_SELECTED);
    const auto slot = item >= 0 ? static_cast<uint32_t>(toolList_.GetItemData(item)) : 0u;
    if (slot == 0) {
        return;
    }
    if (const uint32_t edited = Tool::editTool(MasterCam::getMainWindow(), slot); edited != 0) {
        fillToolList(true);
        selectToolBySlot(edited);
    }
    SetFocus();
}

void ToolParametersPropertyPage::onToolListRightClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    showToolListMenu();
}

// Needs a selection for editing and duplicating only. TPM_RETURNCMD makes the menu hand back the
// chosen command, which is run directly.
void ToolParametersPropertyPage::showToolListMenu() {
    const bool selected = toolList_.GetNextItem(-1, ui::LVNI_SELECTED) >= 0;
    ContextMenu menu;
    menu.CreatePopupMenu();
    menu.appendItem(MENU_EDIT_TOOL, getMessageText(LIST_MENU_EDIT), {},
                    ContextMenu::DEFAULT_ITEM | (selected ? 0 : ContextMenu::DISABLED));
    menu.appendItem(MENU_DUPLICATE_TOOL, getMessageText(LIST_MENU_DUPLICATE), {},
                    selected ? 0 : ContextMenu::DISABLED);
    ui::appendMenu(menu.m_hMenu, ui::MF_SEPARATOR, 0, nullptr);
    menu.appendItem(MENU_NEW_TOOL, getMessageText(LIST_MENU_NEW));
    menu.appendItem(MENU_HOST_LIBRARY, getMessageText(LIST_MENU_HOST_LIBRARY));
    menu.appendItem(MENU_TOOL_LIBRARY, getMessageText(LIST_MENU_TOOL_LIBRARY));
    menu.appendItem(MENU_TOOL_MANAGER, getMessageText(LIST_MENU_TOOL_MANAGER));
    const uint32_t position = ui::getMessagePos();
    // The position packs x into the low and y into the high 16 bits. Both are read as signed,
    // since a screen left of or above the main one has negative coordinates: 0xFFF6 is -10.
    const ui::Point screen{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
    runToolListCommand(menu.trackAt(screen, this, ui::TPM_RETURNCMD | ui::TPM_RIGHTBUTTON));
}

// True means that the command belongs to this menu, even if it did nothing for want of a slot.
// Other numbers, such as the 0 of a dismissed menu, give false.
bool ToolParametersPropertyPage::runToolListCommand(uint32_t command) {
    const int32_t item = toolList_.GetNextItem(-1, ui::LVNI_SELECTED);
    const auto slot = item >= 0 ? static_cast<uint32_t>(toolList_.GetItemData(item)) : 0u;
    switch (command) {
        case MENU_EDIT_TOOL:
            if (slot != 0) {
                const uint32_t edited = Tool::editTool(MasterCam::getMainWindow(), slot);
                fillToolList(true);
                selectToolBySlot(edited);
                SetFocus();
            }
            return true;
        case MENU_DUPLICATE_TOOL:
            if (slot != 0) {
                if (const uint32_t copy = Tool::duplicateTool(slot); copy != 0) {
                    // The copy is taken by selectToolBySlot next, so taking the old tool again
                    // here would be wasted.
                    fillToolList(false);
                    selectToolBySlot(copy);
                }
            }
            return true;
        case MENU_NEW_TOOL:
            createNewTool();
            return true;
        case MENU_HOST_LIBRARY:
            if (const uint32_t picked = Tool::selectFromLibrary(); picked != 0) {
                fillToolList(false);
                selectToolBySlot(picked);
            }
            return true;
        case MENU_TOOL_LIBRARY:
            chooseFromToolLibrary();
            return true;
        case MENU_TOOL_MANAGER:
            Tool::openToolManager();
            // No slot comes back from the tool manager, so the list is rebuilt and the selected
            // tool read again in case its data changed.
            fillToolList(true);
            return true;
        default:
            return false;
    }
}
