/*
 * Keeps the tool table in the part file as a list of whole tp_tool records. The map key is not
 * written beside a record, because load takes it from the record's own slot field.
 */
#include "standins/mastercam/ToolTable.h"

#include "standins/mastercam/PartFile.h"

namespace mastercam {

MCHOST_REGISTER_AREA(ToolTable, "tools", 15)

std::vector<const tp_tool*> ToolTable::records() const {
    std::vector<const tp_tool*> result;
    for (const auto& [slot, tool] : tools) {
        result.push_back(&tool);
    }
    return result;
}

void ToolTable::save(PartFileSection& out) const {
    std::vector<PartFileSection> items;
    for (const auto& [slot, tool] : tools) {
        PartFileSection item(out.name(), {});
        item.putRecord("record", &tool, sizeof tool);
        items.push_back(std::move(item));
    }
    out.putObjects("list", items);
}

void ToolTable::load(const PartFileSection& in, Host&) {
    for (const PartFileSection& item : in.getObjects("list")) {
        tp_tool tool;
        item.getRecord("record", &tool, sizeof tool);
        // Slots count from 1 and belong to one tool each: a second record with slot 3 is refused,
        // not stored over the first.
        if (tool.slot < 1 || tools.count(tool.slot) != 0) {
            item.fail("the tool has no slot of its own");
        }
        tools[tool.slot] = tool;
    }
}

}  // namespace mastercam
