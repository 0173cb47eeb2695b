#include "qor/mastercam/DrillCycleLabels.h"

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* BEGIN_MARKER = "[CTRL_TEXT_XML_BEGIN]";
constexpr const char* END_MARKER = "[CTRL_TEXT_XML_END]";

constexpr std::array<const char*, 20> CYCLE_NAMES = {
    "simple_drill",   "peck_drill",     "chip_break",     "tap",
    "bore1",          "bore2",          "misc1",          "misc2",
    "drill_cycle_9",  "drill_cycle_10", "drill_cycle_11", "drill_cycle_12",
    "drill_cycle_13", "drill_cycle_14", "drill_cycle_15", "drill_cycle_16",
    "drill_cycle_17", "drill_cycle_18", "drill_cycle_19", "drill_cycle_20",
};

// The cycle number of an element name; -1 for any other name.
int32_t findCycle(const char* name) {
    for (size_t i = 0; i < CYCLE_NAMES.size(); ++i) {
        if (std::strcmp(name, CYCLE_NAMES[i]) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

DrillCycleLabels::Label* findLabel(DrillCycleLabels& record, const char* name) {
    const std::pair<const char*, DrillCycleLabels::Label*> labels[] = {
        {"description", &record.description},
        {"clearance", &record.clearance},
        {"peck_clearance", &record.peckClearance},
        {"retract", &record.retract},
        {"depth", &record.depth},
        {"first_peck", &record.firstPeck},
        {"subsequent_peck", &record.subsequentPeck},
        {"retract_amount", &record.retractAmount},
        {"shift", &record.shift},
        {"dwell", &record.dwell},
    };
    for (const auto& [labelName, label] : labels) {
        if (std::strcmp(name, labelName) == 0) {
            return label;
        }
    }
    return nullptr;
}

// The lines after the begin line up to and including the end line (or the end
// of the file). They are joined with line feeds, so that a tag or an attribute
// list spread over lines still parses.
std::string collectLabelDocument(std::istream& in) {
    std::string text;
    std::string line;
    bool collecting = false;
    while (std::getline(in, line)) {
        if (collecting) {
            text += line;
            text += '\n';
        }
        if (line.find(BEGIN_MARKER) != std::string::npos) {
            collecting = true;
        } else if (line.find(END_MARKER) != std::string::npos) {
            break;
        }
    }
    return text;
}

}  // namespace

bool readDrillCycleLabel(const pugi::xml_node& cycle, DrillCycleLabels& record) {
    if (!cycle) {
        return false;
    }
    for (const pugi::xml_node& child : cycle.children()) {
        DrillCycleLabels::Label* label = findLabel(record, child.name());
        if (label == nullptr) {
            continue;
        }
        const std::string text = child.child("text").text().get();
        label->shown = text != "\"\"";
        label->text = label->shown ? text : std::string();
    }
    return true;
}

bool readDrillCycleLabels(std::string postFileName, std::vector<DrillCycleLabels>& labels) {
    std::ifstream in(postFileName, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string text = collectLabelDocument(in);
    pugi::xml_document document;
    if (!document.load_string(text.c_str())) {
        return false;
    }
    for (const pugi::xml_node& element : document.child("mp_xml_post_text").child("control").children()) {
        const int32_t cycle = findCycle(element.name());
        if (cycle < 0) {
            continue;  // "control_label", "language" and unknown names
        }
        DrillCycleLabels record;
        record.cycle = cycle;
        if (readDrillCycleLabel(element, record)) {
            labels.push_back(std::move(record));
        }
    }
    return !labels.empty();
}
