#pragma once
// Helpers of the simulation tests: simulations set up through the C functions,
// their output read back, and the checks a closed mesh must pass.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "standins/xqsimulation/HeightMap.h"
#include "standins/xqsimulation/XQSimulation.h"

namespace xqs::test {

// A line move (or, with `type`, an arc about `centre`).
XQSegment segment(double x, double y, double z, int type = XQ_TYPE_LINE, double cx = 0, double cy = 0,
                  double cz = 0);

// A simulation of a box stock with the given cell size (no height step).
int boxSimulation(const Vector3D& minimum, const Vector3D& maximum, double cellSize);
// Adds a section with the tool and one path through `segments`; false when a
// call is refused.
bool addCut(int simulation, const XQSimulationTool& tool, std::vector<XQSegment> segments);
XQSimulationTool tool(int type, double radius, double cornerRadius = 0, double fluteLength = 0,
                      double taper = 0);

// Processes on this thread and copies the output (empty when there is none).
std::vector<double> runAndRead(int simulation);
std::string verifyText(int simulation, int* status = nullptr);

// Every edge used by exactly as many triangles in one direction as in the
// other; with `exactlyTwo`, every edge by exactly two triangles.
::testing::AssertionResult isClosed(const std::vector<double>& triangles, bool exactlyTwo);
// The volume the triangles enclose (positive when they face outwards).
double enclosedVolume(const std::vector<double>& triangles);
// The heights of the mesh seen from above at the cell centres of `frame`
// (its bottom where no triangle lies below a centre).
HeightMap heightsOf(const std::vector<double>& triangles, const GridFrame& frame);

std::u16string widen(const std::filesystem::path& path);

}  // namespace xqs::test
