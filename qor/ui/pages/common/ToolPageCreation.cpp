// Tools the tool page makes in the host: the built-in default tool, and tools
// of the add-in's tool library, reusing a host tool with the same product id
// or number when the user agrees. Also the one-line summary of a tool.

#include <functional>
#include <vector>

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/core/Constants.h"
#include "qor/SettingsStartup.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/ToolTypeText.h"
#include "qor/ui/pages/common/ToolParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/tools/ToolLibraryDialog.h"

namespace ui = platform::ui;
using mfcutil::widgets::QuestionAnswer;
using mfcutil::widgets::QuestionButtons;

namespace {

const Message CREATE_DEFAULT_DESCRIPTION = "Built-in default tool";
const Message CREATE_CAPTION = "Create tool";
// This text or the next one forms the first paragraph of the question box, with CREATE_OVERWRITE
// below it after a blank line.
const Message CREATE_SAME_PRODUCT_ID = "A tool with the same product id already exists.";
const Message CREATE_SAME_NUMBER = "A tool with the same tool number already exists.";
const Message CREATE_OVERWRITE = "Do you want to overwrite the tool?";
const Message CREATE_FAILED_CAPTION = "Create Tool";
const Message CREATE_FAILED = "Failed to create tool.";
const Message CREATE_UNIT_INCHES = "in";
const Message CREATE_UNIT_MILLIMETERS = "mm";

// The host tool that alone matches; 0 when none or several do.
uint32_t findUniqueHostTool(const std::vector<Tool>& hostTools,
                            const std::function<bool(const ToolSpecification&)>& matches) {
    // Slot 0 stands for no tool, so it can double as the marker for nothing found yet. A second
    // match ends the search with 0 as well, and callers then go on as if there were no match
    // rather than pick one of several.
    uint32_t found = 0;
    for (const Tool& host : hostTools) {
        if (matches(host.tool)) {
            if (found != 0) {
                return 0;
            }
            found = host.slot;
        }
    }
    return found;
}

}  // namespace

std::u16string toolSummaryText(const ToolSpecification& tool) {
    const std::u16string unit =
        getMessageText(tool.unit == UNIT_INCHES ? CREATE_UNIT_INCHES : CREATE_UNIT_MILLIMETERS);
    const auto number = static_cast<int64_t>(tool.number);
    // An 8 mm ball mill with number 5 gives the shape "5 - [8mmx4mm]" followed by its type. Only a
    // tapered mill adds its angle, and the product id comes last, in its own brackets, when there
    // is one.
    std::u16string text =
        tool.type == TOOL_TAPERED_MILL
            ? format(u"%1 - [%2%3x%4%5, %6deg]", number, tool.diameter, unit, tool.cornerRadius, unit,
                     tool.taperAngle)
            : format(u"%1 - [%2%3x%4%5]", number, tool.diameter, unit, tool.cornerRadius, unit);
    text += u" " + toolTypeText(tool.type);
    if (!tool.productId.empty()) {
        text += u" [" + tool.productId + u"]";
    }
    return text;
}

// Builds the specification only; createNewTool hands it to the host. Any unit other than inches is
// treated as millimeters, and the sizes are separate round figures for each unit rather than
// conversions of one another.
ToolSpecification ToolParametersPropertyPage::builtInDefaultTool(int32_t unit) {
    ToolSpecification tool;
    const bool inches = unit == UNIT_INCHES;
    tool.type = TOOL_BALL_END_MILL;
    tool.unit = inches ? UNIT_INCHES : UNIT_MILLIMETERS;
    tool.diameter = inches ? 1 : 8;
    // A corner radius of half the diameter is what makes the end a full ball: 4 for the 8 mm tool,
    // 0.5 for the 1 inch one.
    tool.cornerRadius = tool.diameter * 0.5;
    tool.taperAngle = 0;
    tool.fluteLength = inches ? 1 : 25;
    tool.shoulderLength = inches ? 1.6 : 40;
    tool.bodyLength = inches ? 2 : 50;
    tool.shaftDiameter = inches ? 0.32 : 8;
    // Both sections scale with the diameter: for 8 mm the pairs are 0, 12 and 16, 12.
    tool.holderSections = {{0, 1.5 * tool.diameter}, {2 * tool.diameter, 1.5 * tool.diameter}};
    tool.number = static_cast<uint32_t>(Tool::getFreeToolNumber(1));
    // The offsets are derived from the number, so these steps have to come after the free number
    // is assigned.
    tool.diameterOffset = static_cast<int32_t>(tool.number);
    tool.lengthOffset = static_cast<int32_t>(tool.number);
    offsetsFromNumber(tool);
    tool.capabilities = 3;
    tool.numberOfFlutes = 1;
    tool.spindleSpeed = 0;
    tool.cuttingFeedrate = 0;
    tool.plungeFeedrate = 0;
    tool.retractionFeedrate = 0;
    tool.coolant = 0;
    tool.material = 0;
    tool.description = getMessageText(CREATE_DEFAULT_DESCRIPTION);
    return tool;
}

void ToolParametersPropertyPage::createNewTool() {
    // A slot of 0 means the host made no tool; the list and selection then stay as they are.
    // Otherwise the list is refilled first, so that the new slot is there to be selected. The page
    // takes the focus in both cases.
    if (const uint32_t slot = Tool::createTool(builtInDefaultTool(getUnit())); slot != 0) {
        fillToolList(false);
        selectToolBySlot(slot);
    }
    SetFocus();
}

// Reads the host's tools afresh for this one call; the other overload lets a caller pass a list it
// already holds.
bool ToolParametersPropertyPage::createToolFromLibrary(const ToolSpecification& source) {
    return createToolFromLibrary(source, Tool::getTools());
}

// Settles on a target slot in two rounds, first by product id, then by tool number. A target still
// at 0 at the end means a new tool is created, while any other value selects the host tool already
// there. Returns false when the user cancels a question or the host fails to create the tool, and
// in both cases the tool list is left untouched.
bool ToolParametersPropertyPage::createToolFromLibrary(const ToolSpecification& source,
                                                       const std::vector<Tool>& hostTools) {
    traceLog(TRACE_TOOLS | TRACE_OPEN,
             "ToolParametersPropertyPage::createToolFromLibrary(const ToolSpecification& _srcTool)\n");
    const ui::WindowHandle owner = getSheet().m_hWnd;
    // Works on a copy because the number and the offsets may change below, while the library's own
    // entry must keep its values.
    ToolSpecification tool = source;
    uint32_t target = 0;
    const auto ask = [&](const Message& what) {
        return mfcutil::widgets::askQuestion(
            owner, getMessageText(CREATE_CAPTION),
            getMessageText(what) + u"\n\n" + getMessageText(CREATE_OVERWRITE), QuestionButtons::YesNoCancel);
    };
    // Shared by each early exit, including the failed creation, so that the opening trace entry is
    // matched by a closing one.
    const auto cancelled = [] {
        traceLog(TRACE_TOOLS | TRACE_CLOSE,
                 "ToolParametersPropertyPage::createToolFromLibrary - return false\n");
        return false;
    };
    // Set once the user has declined the product id match, which skips the whole number step. A
    // library tool with number 7 is then created as 7, without a free number and without a second
    // question, even if the host already has a 7.
    bool numbered = false;
    if (!tool.productId.empty()) {
        // An empty product id never gets here, as it would otherwise match host tools that have
        // none either.
        target = findUniqueHostTool(
            hostTools, [&](const ToolSpecification& host) { return host.productId == tool.productId; });
        if (target != 0) {
            switch (ask(CREATE_SAME_PRODUCT_ID)) {
                case QuestionAnswer::Yes:
                    break;
                case QuestionAnswer::No:
                    // A second tool with the library tool's own number.
                    target = 0;
                    numbered = true;
                    break;
                default:
                    return cancelled();
            }
        }
    }
    if (!numbered) {
        if (MasterCam::useNextFreeToolNumber()) {
            target = 0;
            tool.number = static_cast<uint32_t>(Tool::getFreeToolNumber(1));
        } else if (target == 0) {
            // Reached only when the library's number is to be kept and no product id match was
            // accepted, so the user sees at most one question per call.
            target = findUniqueHostTool(
                hostTools, [&](const ToolSpecification& host) { return host.number == tool.number; });
            if (target != 0) {
                switch (ask(CREATE_SAME_NUMBER)) {
                    case QuestionAnswer::Yes:
                        break;
                    case QuestionAnswer::No:
                        // The new tool keeps the library's number, so the host is asked to hold
                        // two tools with the same one.
                        target = 0;
                        break;
                    default:
                        return cancelled();
                }
            }
        }
    }
    // Has to wait until the number is final, since the free number above may have replaced the
    // library's.
    offsetsFromNumber(tool);
    if (target == 0) {
        target = Tool::createTool(tool);
        if (target == 0) {
            mfcutil::widgets::showErrorMessage(m_hWnd, getMessageText(CREATE_FAILED_CAPTION),
                                               getMessageText(CREATE_FAILED));
            return cancelled();
        }
    }
    // Refilled before selecting, because a slot just created is not yet in the page's list.
    fillToolList(false);
    selectToolBySlot(target);
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "ToolParametersPropertyPage::createToolFromLibrary - return true\n");
    return true;
}

bool ToolParametersPropertyPage::createToolFromLibraryAt(uint32_t index) {
    const ToolLibrary& library = currentToolLibrary();
    // Also covers an empty library, where even index 0 is refused.
    if (index >= library.tools.size()) {
        return false;
    }
    // A copy: the question boxes may let the library change meanwhile.
    const ToolSpecification tool = library.tools[index];
    return createToolFromLibrary(tool);
}

bool ToolParametersPropertyPage::chooseFromToolLibrary() {
    ToolLibraryDialog dialog(this);
    dialog.selectMode = true;
    dialog.unit = getUnit();
    // The dialog edits its own copy of the library, so cancelling it leaves the current one
    // unchanged.
    dialog.library = currentToolLibrary();
    if (dialog.DoModal() != ui::IDOK) {
        return false;
    }
    // Stored before the tool is created: edits confirmed with OK are kept even when no tool was
    // selected or the user cancels a question afterwards. The result is true only if a tool ended
    // up selected on the page.
    currentToolLibrary() = dialog.library;
    return dialog.hasSelectedTool && createToolFromLibrary(dialog.selectedTool);
}
