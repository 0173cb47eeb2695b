/*
 * Judges whether two parameter sets, or two tools, would give the same result. compareParameters
 * sorts differences into those that count as a different toolpath and those that only reach the NC
 * data, testing the graver ones first so that it can return early. The tool functions share one
 * tolerance for lengths, angles and feeds but cover different fields: isSameTool is the strict
 * test and isEquivalentTool the loose one, used to find a tool in the part.
 */
#include "qor/parameters/ParameterComparison.h"

#include <cmath>

#include "qor/parameters/Parameters.h"

namespace {

using ID = ParameterID;

// Reals of sets and tools differ beyond 1e-8; a NaN difference does not count.
bool differ(double a, double b) { return std::fabs(a - b) > 1e-8; }

// The version and creation time say when and by what a set was made, not what it does.
bool isVolatile(ID id) {
    return id == ID::MAJOR || id == ID::MINOR || id == ID::MICRO || id == ID::BUILD ||
           id == ID::CREATION_TIME;
}

bool sameEntry(const Parameter& a, const Parameter& b) {
    // The kind of the second entry selects the field to compare. An entry of a kind not listed
    // here equals nothing, not even itself, so a new kind needs its own case.
    switch (b.kind) {
        case Parameter::BOOLEAN:
            return a.flag == b.flag;
        case Parameter::INTEGER:
            return a.integerValue == b.integerValue;
        case Parameter::REAL:
            // Reals 10.0 and 10.000000005 count as equal, being 5e-9 apart; 10.0 and 10.00000002
            // do not.
            return !differ(a.realValue, b.realValue);
        case Parameter::TEXT:
            return a.text == b.text;
        default:
            return false;
    }
}

// A plane turned in place keeps its number and origin: its matrix tells.
bool sameView(const Parameters::View& a, const Parameters::View& b) {
    if (a.origin != b.origin || a.viewNumber != b.viewNumber || a.planeNumber != b.planeNumber) {
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        if (differ(a.matrix.m[i], b.matrix.m[i])) {
            return false;
        }
    }
    return true;
}

// Holder sections compare exactly, count and every diameter and length.
bool sameHolder(const ToolSpecification& a, const ToolSpecification& b) {
    return a.holderSections == b.holderSections;
}

// The fields whose change alters the cut material.
bool sameCuttingShape(const ToolSpecification& a, const ToolSpecification& b) {
    // A field listed here makes compareParameters report PARAMETERS_DIFFERENT, the holder
    // included. The unit is compared first and exactly, as the lengths are not converted.
    return a.unit == b.unit && !differ(a.diameter, b.diameter) && !differ(a.cornerRadius, b.cornerRadius) &&
           !differ(a.taperAngle, b.taperAngle) && !differ(a.bodyLength, b.bodyLength) &&
           !differ(a.shoulderLength, b.shoulderLength) && !differ(a.fluteLength, b.fluteLength) &&
           sameHolder(a, b) && !differ(a.getShaftDiameter(), b.getShaftDiameter());
}

// The fields that only reach the NC data.
bool sameNCData(const ToolSpecification& a, const ToolSpecification& b) {
    // Spindle speed is compared exactly, unlike the feeds, which get the tolerance.
    return a.type == b.type && a.capabilities == b.capabilities && a.number == b.number &&
           a.numberOfFlutes == b.numberOfFlutes && a.spindleSpeed == b.spindleSpeed &&
           !differ(a.cuttingFeedrate, b.cuttingFeedrate) &&
           !differ(a.retractionFeedrate, b.retractionFeedrate) &&
           !differ(a.plungeFeedrate, b.plungeFeedrate) && a.coolant == b.coolant &&
           a.material == b.material && a.diameterOffset == b.diameterOffset &&
           a.lengthOffset == b.lengthOffset;
}

// Integers must match exactly and reals within the tolerance. Records that differ only in the flag
// are different, even with all numbers alike.
bool sameMiscValues(const MiscValues& a, const MiscValues& b) {
    if (a.flag != b.flag || a.integers != b.integers) {
        return false;
    }
    for (size_t i = 0; i < a.reals.size(); ++i) {
        if (differ(a.reals[i], b.reals[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Walks the entries of `second` and looks each up in `first`; an entry that only `first` holds is
// not examined, so the order of the arguments matters.
ComparisonResult compareParameters(const Parameters& first, const Parameters& second) {
    for (const auto& [id, parameter] : second) {
        if (isVolatile(id)) {
            continue;
        }
        auto found = first.getEntries().find(id);
        if (found == first.end() || !sameEntry(found->second, parameter)) {
            return PARAMETERS_DIFFERENT;
        }
    }
    if (!sameView(first.toolView, second.toolView) ||
        !sameView(first.constructionView, second.constructionView) ||
        first.secondOption != second.secondOption) {
        return PARAMETERS_DIFFERENT;
    }
    // A tool that fails the strict test is sorted by what differs. If only description,
    // manufacturer, product identifier, pilot length or host name do, neither inner test fires and
    // the result rests on the coolant and misc values below.
    if (!isSameTool(first.tool, second.tool)) {
        if (!sameCuttingShape(first.tool, second.tool)) {
            return PARAMETERS_DIFFERENT;
        }
        if (!sameNCData(first.tool, second.tool)) {
            return PARAMETERS_NC_DIFFERENT;
        }
    }
    const Coolant& a = first.tool.hostCoolant;
    const Coolant& b = second.tool.hostCoolant;
    // Starts from the worse result and rises to equal only when the whole host coolant matches;
    // the misc values can then lower it again but never raise it.
    ComparisonResult result = PARAMETERS_NC_DIFFERENT;
    if (a.channels == b.channels && a.mode == b.mode && a.spare == b.spare) {
        result = PARAMETERS_EQUAL;
    }
    if (!sameMiscValues(first.miscValues, second.miscValues)) {
        result = PARAMETERS_NC_DIFFERENT;
    }
    return result;
}

// Any field tested by sameCuttingShape or sameNCData must also appear here, because
// compareParameters consults those two only after this test fails.
bool isSameTool(const ToolSpecification& a, const ToolSpecification& b) {
    return a.type == b.type && a.capabilities == b.capabilities && a.description == b.description &&
           a.manufacturer == b.manufacturer && a.productId == b.productId && a.number == b.number &&
           a.diameterOffset == b.diameterOffset && a.lengthOffset == b.lengthOffset && sameHolder(a, b) &&
           !differ(a.getShaftDiameter(), b.getShaftDiameter()) && !differ(a.taperAngle, b.taperAngle) &&
           !differ(a.diameter, b.diameter) && !differ(a.cornerRadius, b.cornerRadius) &&
           !differ(a.bodyLength, b.bodyLength) && !differ(a.shoulderLength, b.shoulderLength) &&
           !differ(a.fluteLength, b.fluteLength) && a.numberOfFlutes == b.numberOfFlutes &&
           a.spindleSpeed == b.spindleSpeed && !differ(a.cuttingFeedrate, b.cuttingFeedrate) &&
           !differ(a.retractionFeedrate, b.retractionFeedrate) &&
           !differ(a.plungeFeedrate, b.plungeFeedrate) && !differ(a.pilotLength, b.pilotLength) &&
           a.hostName == b.hostName && a.coolant == b.coolant && a.material == b.material && a.unit == b.unit;
}

// Leaves out the offsets, holder, spindle speed, feeds, pilot length, host name and coolant that
// isSameTool compares. Two tools of number 5 with the same shape and texts but feeds of 300 and
// 500 are equivalent, yet not the same.
bool isEquivalentTool(const ToolSpecification& a, const ToolSpecification& b) {
    return a.number == b.number && a.type == b.type && a.capabilities == b.capabilities &&
           a.description == b.description && a.manufacturer == b.manufacturer && a.productId == b.productId &&
           a.unit == b.unit && !differ(a.getShaftDiameter(), b.getShaftDiameter()) &&
           !differ(a.taperAngle, b.taperAngle) && !differ(a.diameter, b.diameter) &&
           !differ(a.cornerRadius, b.cornerRadius) && !differ(a.bodyLength, b.bodyLength) &&
           !differ(a.shoulderLength, b.shoulderLength) && !differ(a.fluteLength, b.fluteLength) &&
           a.numberOfFlutes == b.numberOfFlutes && a.material == b.material;
}
