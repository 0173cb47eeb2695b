#pragma once
// A host seeded with one finishing job on a dome: the part file's name, the
// dome as a surface of the part, a milling group with a box stock, a ball end
// mill in slot 1 and the given C-hook operation finishing the surface in
// parallel passes. Shared by the tests that take a regeneration over the
// whole road, from the host's geometry to the operation's NCI.

#include <cstdint>
#include <filesystem>

#include "geometry/BoundingBox3D.h"

namespace qortest {

struct HemisphereJob {
    // The dome about the origin, on a square plate of side 3 x radius at Z 0.
    double radius = 10;
    double cutterRadius = 3;
    double tolerance = 0.01;
    double stepover = 1;
    // Absolute linking heights of the tool's tip, inside the stock.
    double clearanceHeight = 14;
    double retractHeight = 12;
    BoundingBox3D stock{Vector3D(-15, -15, 0), Vector3D(15, 15, 15)};
};

// Makes machine group 1 the active one, with a box stock of the box.
void setBoxStock(const BoundingBox3D& box);

// Seeds the host of the calling thread's session for the operation `operationId`
// (a C-hook operation the host holds); the part file is named in `folder`.
// Throws std::runtime_error when the host refuses a part of it.
void seedHemisphereJob(int32_t operationId, const std::filesystem::path& folder, const HemisphereJob& job);

}  // namespace qortest
