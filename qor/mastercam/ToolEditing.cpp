// Tool look-up, usage and editing: the members of Tool that list the part's
// tools, find free tool numbers, tell which operations use a tool and edit
// tools in the host's dialogs.

#include <atomic>
#include <memory>
#include <set>

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MyToolProp.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/Tool.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/ToolSystem.h"

using namespace mastercam::Cnc::Tool;

namespace {

const Message ADD_TOOL_FAILED = "Failed to add tool to current tool database.";
const Message ERROR_CAPTION = "Error";

// How many times getFreeToolNumber may step past a taken number before it gives up with 0.
constexpr int32_t FREE_NUMBER_BUDGET = 512;

// Atomic, so installing a question and reading it in editTool need no lock; null means none is
// installed.
std::atomic<Tool::SharedToolQuestion> sharedToolQuestion{nullptr};

// Runs `visit` over a list_manager copy of the part's tools (kind 3), then releases it.
template <class Visit>
void forEachListedTool(Visit visit) {
    // The nodes last only until the release below, so a visitor copies out what it wants to keep
    // and stores no reference to a tool.
    void* list = nullptr;
    mastercam::list_manager(mastercam::LIST_TOOLS, u"", mastercam::LIST_GET, &list);
    for (auto* node = static_cast<mastercam::tool_list*>(list); node != nullptr; node = node->next) {
        visit(node->tool);
    }
    mastercam::list_manager(mastercam::LIST_TOOLS, u"", mastercam::LIST_RELEASE, &list);
}

// The number of operations with the tool slot, other than `skipId`, counted up to `limit`.
int countOperationsWithSlot(uint32_t slot, uint32_t skipId, int limit) {
    void* list = nullptr;
    mastercam::list_manager(mastercam::LIST_OPERATIONS, u"", mastercam::LIST_GET, &list);
    int count = 0;
    // The limit lets a yes-or-no caller stop early: 1 answers whether the slot is used at all, 2
    // whether more than one operation uses it. Stopping through the loop condition still reaches
    // the release.
    for (auto* node = static_cast<mastercam::op_list*>(list); node != nullptr && count < limit;
         node = node->next) {
        if (node->op.tl_slot == static_cast<int32_t>(slot) &&
            static_cast<uint32_t>(node->op.op_idn) != skipId) {
            ++count;
        }
    }
    mastercam::list_manager(mastercam::LIST_OPERATIONS, u"", mastercam::LIST_RELEASE, &list);
    return count;
}

std::shared_ptr<TlAssembly> findAssembly(uint32_t slot) {
    std::shared_ptr<TlAssembly> assembly;
    GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly);
    return assembly;
}

// Keeps the order of the assemblies. Each tool is read again through its slot, and
// holderIdentifier stays at its default 0.
std::vector<Tool> toolsOf(const std::vector<std::shared_ptr<TlAssembly>>& assemblies) {
    std::vector<Tool> tools;
    for (const auto& assembly : assemblies) {
        Tool tool;
        tool.slot = static_cast<uint32_t>(assembly->GetSlot());
        tool.tool = Tool::getToolFromSlot(tool.slot);
        tools.push_back(std::move(tool));
    }
    return tools;
}

bool isPreferredMillingType(int32_t type) {
    return type == TOOL_FLAT_END_MILL || type == TOOL_BALL_END_MILL || type == TOOL_BULL_NOSE_END_MILL ||
           type == TOOL_TAPERED_MILL;
}

}  // namespace

std::vector<uint32_t> Tool::getToolSlots() {
    std::vector<uint32_t> slots;
    forEachListedTool(
        [&](const mastercam::tp_tool& tool) { slots.push_back(static_cast<uint32_t>(tool.slot)); });
    return slots;
}

std::vector<Tool> Tool::getTools() { return toolsOf(GetToolSystem().GetAllAssemblies()); }

std::vector<Tool> Tool::getToolsOfActiveMachineGroup() {
    int32_t group = mastercam::OMgetActiveMachineGroup(false);
    if (group == 0) {
        return {};
    }
    std::vector<std::shared_ptr<TlAssembly>> assemblies = GetToolSystem().GetAllAssemblies();
    // Group 0 has already returned an empty list. The filter shortens this local list of pointers
    // only.
    std::erase_if(assemblies, [group](const auto& assembly) { return assembly->GetMachineGroup() != group; });
    return toolsOf(assemblies);
}

// 0 also answers for a slot without an assembly, so callers cannot tell that from a tool numbered
// 0.
int32_t Tool::getToolNumber(uint32_t slot) {
    std::shared_ptr<TlAssembly> assembly = findAssembly(slot);
    return assembly ? assembly->GetToolNumber() : 0;
}

bool Tool::hasSharedToolNumber(uint32_t slot) {
    const int32_t number = getToolNumber(slot);
    for (uint32_t other : getToolSlots()) {
        if (other != slot && getToolNumber(other) == number) {
            return true;
        }
    }
    return false;
}

// Walks the unsorted numbers and raises the candidate each time it is found taken. Numbers {5, 1,
// 2} with start 1: 5 is above 1, so restart becomes 0; 1 is taken, the candidate becomes 2 and the
// walk returns to index 0; 2 is taken, the candidate becomes 3, and a last pass finds no 3, so 3
// is the answer.
int32_t Tool::getFreeToolNumber(int32_t start) {
    std::vector<int32_t> numbers;
    forEachListedTool([&](const mastercam::tp_tool& tool) { numbers.push_back(tool.tool_no); });
    // Elements before the restart point only hold numbers not above the
    // candidate, so a taken candidate sends the walk back there, not to the start.
    int32_t candidate = start == 0 ? 1 : start;
    // The list's size means that no restart point is set yet.
    size_t restart = numbers.size();
    int32_t budget = FREE_NUMBER_BUDGET;
    size_t i = 0;
    while (i < numbers.size()) {
        if (numbers[i] == candidate) {
            // From start 1 the candidates run from 1 to 513: 513 is still returned when free, and
            // 0 comes only when it is taken too.
            if (budget == 0) {
                return 0;
            }
            ++candidate;
            --budget;
            i = restart < numbers.size() ? restart : i + 1;
            continue;
        }
        // The first number above the candidate is the earliest one a later candidate could equal,
        // so the walk must come back to it.
        if (restart == numbers.size() && candidate < numbers[i]) {
            restart = i;
        }
        ++i;
    }
    return candidate;
}

bool Tool::isUsedByOperations(uint32_t slot) {
    traceLog(TRACE_TOOLS | TRACE_OPEN, "bool Tool::isUsedByOperations(const unsigned int slot)\n");
    bool used = countOperationsWithSlot(slot, 0, 1) > 0;
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "return false\n");
    return used;
}

bool Tool::isUsedByOtherOperations(uint32_t operationId, uint32_t slot) {
    return countOperationsWithSlot(slot, operationId, 1) > 0;
}

bool Tool::isUsedByMultipleOperations(uint32_t slot) {
    traceLog(TRACE_TOOLS | TRACE_OPEN, "bool Tool::isUsedByMultipleOperations(const unsigned int slot)\n");
    int numberOfConflicts = countOperationsWithSlot(slot, 0, 2);
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "return numberOfConflicts > 1\n");
    return numberOfConflicts > 1;
}

uint32_t Tool::findToolInLibrary() {
    traceLog(TRACE_TOOLS | TRACE_OPEN, "unsigned int Tool::findToolInLibrary()\n");
    const int32_t unit = MasterCam::getUnit();
    bool found = false;
    int32_t bestMetric = 1;
    int32_t bestType = 0;
    double bestDiameter = 0;
    uint32_t bestSlot = 0;
    forEachListedTool([&](const mastercam::tp_tool& tool) {
        const int32_t type = MasterCam::toToolType(tool.type);
        if (!isPreferredMillingType(type)) {
            return;
        }
        const int32_t metric = tool.metric;
        // A tool in another unit replaces the best only when its own unit is the document's. With
        // unit 1, a metric 1 tool of diameter 6 displaces a metric 0 tool of diameter 20, and no
        // later metric 0 tool wins the place back. Diameters are compared within one unit only.
        const bool better =
            !found || (metric == bestMetric ? type < bestType || (type == bestType && tool.dia > bestDiameter)
                                            : metric == unit);
        if (better) {
            found = true;
            bestMetric = metric;
            bestType = type;
            bestDiameter = tool.dia;
            bestSlot = static_cast<uint32_t>(tool.slot);
        }
    });
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "return bestSlot\n");
    return bestSlot;
}

uint32_t Tool::duplicateTool(uint32_t slot) {
    std::shared_ptr<TlAssembly> source = findAssembly(slot);
    if (!source) {
        return 0;
    }
    std::shared_ptr<TlAssembly> copy = source->Clone();
    // Clears the ids cloned from the source before the copy is stored as a tool of its own.
    copy->ResetIDs();
    const int32_t number = source->GetToolNumber();
    // The search starts just after the source's number: from 7, with 8 taken, the copy gets 9. A
    // source numbered -1 starts it at 1.
    copy->SetToolNumber(getFreeToolNumber(number == -1 ? 1 : number + 1));
    return static_cast<uint32_t>(GetToolSystem().StoreAssembly(*copy));
}

void Tool::setSharedToolQuestion(SharedToolQuestion question) { sharedToolQuestion.store(question); }

// Edits a clone, so a cancelled dialog or a dropped change stores nothing. Returns the same slot,
// the slot of a newly created tool, or 0 when the slot has no milling tool, the dialog fails or is
// cancelled, or storing the new tool fails.
uint32_t Tool::editTool(mastercam::CWnd* /*parent*/, uint32_t slot) {
    std::shared_ptr<TlAssembly> source = findAssembly(slot);
    if (!source || !source->GetMainToolMill()) {
        return 0;
    }
    std::shared_ptr<TlAssembly> copy = source->Clone();
    const bool shared = countOperationsWithSlot(slot, 0, 2) > 1;
    IToolSystem& system = GetToolSystem();
    std::shared_ptr<TlToolMill> edited = copy->GetMainToolMill()->Clone();
    if (!system.EditTool(edited, 0, 0, 0)) {
        traceLog(TRACE_TOOLS, "unsigned int Tool::editTool() - return 0; (Failed/cancelled)\n");
        return 0;
    }
    copy->SetMainTool(edited);
    if (!shared) {
        system.UpdateAssembly(*copy, 0);
        return slot;
    }
    // The add-in's own question, which its dialogs install.
    const Tool::SharedToolQuestion question = sharedToolQuestion.load();
    // Loaded once above, so that the null test and the call use the same pointer even if another
    // one is installed meanwhile.
    switch (question != nullptr ? question() : SharedToolChoice::CANCEL) {
        case SharedToolChoice::UPDATE:
            system.UpdateAssembly(*copy, 0);
            MasterCam::copyToolToOperations(static_cast<int32_t>(slot), 0);
            return slot;
        case SharedToolChoice::CREATE: {
            copy->ResetIDs();
            int32_t created = system.StoreAssembly(*copy);
            if (created != 0) {
                return static_cast<uint32_t>(created);
            }
            mfcutil::widgets::showErrorMessage(nullptr, getMessageText(ERROR_CAPTION),
                                               getMessageText(ADD_TOOL_FAILED));
            traceLog(TRACE_TOOLS, "unsigned int Tool::editTool() - return 0; (Failed)\n");
            return 0;
        }
        default:
            return slot;
    }
}

// Refuses while another operation still uses the slot. The given operation's own reference is
// cleared and flushed first, so that it does not point at a deleted tool; when the flush fails,
// the deletion is not tried.
bool Tool::removeTool(uint32_t operationId, uint32_t slot) {
    if (slot == 0 || isUsedByOtherOperations(operationId, slot)) {
        return false;
    }
    mastercam::Operation operation(operationId);
    if (!operation.isEmpty() && operation.getToolSlot() == static_cast<int32_t>(slot)) {
        operation.clearToolSlot();
        if (!MasterCam::flush(operation)) {
            return false;
        }
    }
    return GetToolSystem().DeleteTool(static_cast<int32_t>(slot), 0, 0, 0) != 1;
}

// Finds the chosen tool by comparing the part's slots before and after the dialog. With slots 1
// and 2 before and 1, 2 and 5 after, the answer is 5; with no new slot it is 0, and with several
// it is the first in list order.
uint32_t Tool::selectFromLibrary() {
    std::vector<uint32_t> before = getToolSlots();
    std::set<uint32_t> known(before.begin(), before.end());
    {
        // The inner block destroys the page before the slots are listed again.
        mastercam::MyToolProp page;
        page.OnSelectLibToolPb();
    }
    for (uint32_t slot : getToolSlots()) {
        if (known.count(slot) == 0) {
            return slot;
        }
    }
    return 0;
}

void Tool::openToolManager() { GetToolSystem().OpenToolManager(0, 0); }
