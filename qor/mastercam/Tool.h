#pragma once
// A tool of the host's tool system as the add-in sees it: its slot, the holder
// record an operation refers to, and the tool as a ToolSpecification. The
// static members convert between host tools and ToolSpecification values, edit and look
// tools up, and exchange holders. Every call looks the slot up afresh and keeps
// no host object. exists, getToolFromSlot and hasSharedToolNumber may be called
// from worker threads: the host's tool system guards itself and hands out copies.

#include <cstdint>
#include <vector>

#include "qor/tools/ToolSpecification.h"

class HolderSpecification;

namespace mastercam {
class CWnd;
struct tp_tool;
}  // namespace mastercam

class Tool {
public:
    Tool() = default;
    explicit Tool(uint32_t slot);
    // Slot 0 and the tool of the host's classic record.
    explicit Tool(const mastercam::tp_tool& record);

    uint32_t slot = 0;
    int32_t holderIdentifier = 0;
    ToolSpecification tool;

    // Reading, creating and writing host tools.
    static ToolSpecification getToolFromSlot(uint32_t slot);
    static ToolSpecification getTool(uint32_t slot);
    // The tool of a classic record. A record written before the record's later
    // fields leaves what they hold (capability, spindle direction, limits,
    // lengths, shaft, product id, chuck text, plain holder) at their defaults.
    static ToolSpecification getTool(const mastercam::tp_tool& record);
    static uint32_t createTool(const ToolSpecification& tool);
    static uint32_t createToolAt(const ToolSpecification& tool, uint32_t slot);
    static uint32_t createToolX8(const ToolSpecification& tool, uint32_t slot);
    static void setTool(uint32_t slot, const ToolSpecification& tool);
    static void setToolX8(uint32_t slot, const ToolSpecification& tool);
    static std::vector<ToolGeometry::Section> getHolderSections(uint32_t slot);

    // Sets holderIdentifier to the holder-database record of the slot's
    // holder for operation `opid`, making a record when the holder changed.
    void SetHolder(long slot, long opid);
    int32_t getHolderIdentifier() const { return holderIdentifier; }

    // Look-up and usage.
    static bool exists(uint32_t slot);
    static std::vector<uint32_t> getToolSlots();
    static std::vector<Tool> getTools();
    static std::vector<Tool> getToolsOfActiveMachineGroup();
    static int32_t getToolNumber(uint32_t slot);
    static bool hasSharedToolNumber(uint32_t slot);
    // The smallest tool number from `start` (1 for 0) that no tool of the part
    // uses; 0 when 512 numbers after the start are all taken.
    static int32_t getFreeToolNumber(int32_t start);
    static bool isUsedByOperations(uint32_t slot);
    static bool isUsedByOtherOperations(uint32_t operationId, uint32_t slot);
    static bool isUsedByMultipleOperations(uint32_t slot);
    // The best milling tool of the part: in the document's unit, then of the
    // smaller type, then of the larger diameter; 0 when there is none.
    static uint32_t findToolInLibrary();

    // Editing.
    static uint32_t duplicateTool(uint32_t slot);
    static uint32_t editTool(mastercam::CWnd* parent, uint32_t slot);
    // The question editTool asks when the edited tool is shared by other
    // operations: update them all, create a tool for this operation, or drop
    // the change. The add-in's dialogs install it; without one the change is dropped.
    enum class SharedToolChoice { UPDATE, CREATE, CANCEL };
    using SharedToolQuestion = SharedToolChoice (*)();
    static void setSharedToolQuestion(SharedToolQuestion question);
    static bool removeTool(uint32_t operationId, uint32_t slot);
    static uint32_t selectFromLibrary();
    static void openToolManager();

    // The main holder of the slot's tool assembly; false (value unchanged)
    // when the slot holds none or it has no holder.
    static bool getHolder(uint32_t slot, HolderSpecification& holder);
    // Replaces the main holder of the slot's assembly with the value.
    static bool replaceHolder(uint32_t slot, const HolderSpecification& holder);
    // The slot's tool takes the holder: its main holder is replaced, or a
    // tool that has none (a new tool) gets the holder as its main holder.
    // False when the slot holds no tool or the host refuses.
    static bool setHolder(uint32_t slot, const HolderSpecification& holder);
};
