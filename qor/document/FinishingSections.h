#pragma once
// The sections of the finishing strategies: scallop, parallel, parallel
// roughing, radial, spiral, pencil, hybrid and project.

#include <span>

struct StrategySection;

std::span<const StrategySection> getFinishingSections();
