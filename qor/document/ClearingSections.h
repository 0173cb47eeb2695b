#pragma once
// The sections of the clearing and contouring strategies: contour, pocket,
// horizontal clearing, adaptive clearing, facing and swarf.

#include <span>

struct StrategySection;

std::span<const StrategySection> getClearingSections();
