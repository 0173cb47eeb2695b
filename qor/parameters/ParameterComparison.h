#pragma once
// How far two parameter sets of an operation differ, which decides how much of
// the operation must be generated again.

#include <cstdint>

class Parameters;
class ToolSpecification;

enum ComparisonResult : uint32_t {
    PARAMETERS_DIFFERENT = 0,     // the toolpath itself differs
    PARAMETERS_NC_DIFFERENT = 2,  // the toolpath stays valid; its NC data must be written again
    PARAMETERS_EQUAL = 3,
};

// Every entry of second (but the version and creation time) must be in first
// with the same value, reals within 1e-8; then the views (numbers, origin, and
// the matrix within 1e-8), the tool, its coolant and the misc values. Entries
// only first holds are not looked at.
ComparisonResult compareParameters(const Parameters& first, const Parameters& second);

// True when the two tool records agree in every field the comparison knows.
bool isSameTool(const ToolSpecification& a, const ToolSpecification& b);

// True when a tool of the part's tool list can stand for a parameter set's
// tool: number, type, capabilities, texts, unit, shape and lengths (within
// 1e-8), flutes and material agree. Feeds, speed and holder do not count.
bool isEquivalentTool(const ToolSpecification& partTool, const ToolSpecification& setTool);
