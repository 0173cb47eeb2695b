/*
 * Reads the label document out of a post processor file in three steps: the lines between the
 * markers are collected into one string, pugixml parses it, and each element under "control" that
 * is named after a known cycle becomes one record. The two lookup functions tie XML names to cycle
 * numbers and to record fields. A read error is caught before parsing starts, so it adds nothing
 * to the caller's list.
 */
#include "qor/mastercam/DrillCycleLabels.h"

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <string_view>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/FileOpenFlags.h"
#include "base/TextInputStream.h"

namespace {

constexpr const char* BEGIN_MARKER = "[CTRL_TEXT_XML_BEGIN]";
constexpr const char* END_MARKER = "[CTRL_TEXT_XML_END]";

// The position in this array is the cycle number that findCycle answers, so the order must stay as
// it is: "tap" stands fourth and gives 3.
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

// Answers a pointer into `record`, through which readDrillCycleLabel writes, so it is valid as
// long as the record is. A name outside the table gives null and the caller passes over that
// element.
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
std::string collectLabelDocument(SequentialLineReader& in) {
    std::string text;
    bool collecting = false;
    try {
        for (;;) {
            const Line read = in.readLine();
            const std::string_view line(read.text, read.length);
            // The append stands before the marker tests, which keeps the begin line out of the
            // text and takes the end line in. An end line met before any begin line stops the loop
            // with an empty text, which pugixml then refuses as a document without a root element.
            if (collecting) {
                text += line;
                text += '\n';
            }
            if (line.find(BEGIN_MARKER) != std::string_view::npos) {
                collecting = true;
            } else if (line.find(END_MARKER) != std::string_view::npos) {
                break;
            }
        }
    } catch (const EndOfStreamException&) {
        // the file ends without an end line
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
        // A missing "text" child reads as an empty string in pugixml, so such a label counts as
        // named and shown with no text. A text of exactly two double quote characters marks a
        // field the cycle does not use: shown becomes false and the stored text is empty.
        const std::string text = child.child("text").text().get();
        label->named = true;
        label->shown = text != "\"\"";
        label->text = label->shown ? text : std::string();
    }
    return true;
}

bool readDrillCycleLabels(std::string postFileName, std::vector<DrillCycleLabels>& labels) {
    FileInputStream file;
    if (!file.open(toWide(postFileName), kFileShareRead | kFileSequentialScan)) {
        return false;
    }
    std::string text;
    try {
        TextInputStream in(&file);
        text = collectLabelDocument(in);
    } catch (const IOException&) {
        return false;  // a read error: no labels rather than those of half a file
    }
    pugi::xml_document document;
    if (!document.load_string(text.c_str())) {
        return false;
    }
    // A missing "mp_xml_post_text" or "control" element gives a null node, whose child range is
    // empty, so the loop body does not run.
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
