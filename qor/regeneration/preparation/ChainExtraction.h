#pragma once
// Cleaning of machining contours before they reach the kernel.

#include <vector>

class Boundary2D;

// One cleaned contour for each given one, in order, at depth 0: entities of
// no length dropped, consecutive lines merged where the first is shorter than
// the tolerance or the pair's span is, lines that run back along the previous
// one (an angle below the tolerance, in radians) folded into it, and a contour
// closed within 1e-9 closed exactly. Arcs are never merged; a contour left
// without entities stays in the result.
std::vector<Boundary2D> cleanBoundaries(const std::vector<Boundary2D>& contours, double tolerance);
