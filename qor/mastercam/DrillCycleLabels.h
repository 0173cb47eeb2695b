#pragma once
// The names a machine's post processor gives the fields of each drilling cycle
// (clearance, retract, depth, pecks, dwell ...), and which fields it does not
// use. A post processor file may carry them as a small XML document between a
// line holding "[CTRL_TEXT_XML_BEGIN]" and a line holding "[CTRL_TEXT_XML_END]".

#include <cstdint>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

struct DrillCycleLabels {
    struct Label {
        std::string text;
        bool shown = true;
        // Whether the cycle's element names the value at all.
        bool named = false;

        bool operator==(const Label&) const = default;
    };

    int32_t cycle = 0;  // 0 simple drill ... 19 the twentieth cycle
    Label description;
    Label clearance;
    Label peckClearance;
    Label retract;
    Label depth;
    Label firstPeck;
    Label subsequentPeck;
    Label retractAmount;
    Label shift;
    Label dwell;

    bool operator==(const DrillCycleLabels&) const = default;
};

// Appends one record per known cycle element of the file's label document, in
// document order. False when the file cannot be opened or the document does not
// parse; else whether `labels` holds any record afterwards.
bool readDrillCycleLabels(std::string postFileName, std::vector<DrillCycleLabels>& labels);
// Fills the labels of one record from a cycle element's children; false only
// for a null element.
bool readDrillCycleLabel(const pugi::xml_node& cycle, DrillCycleLabels& record);
