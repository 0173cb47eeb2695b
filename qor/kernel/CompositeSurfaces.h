#pragma once
// Geometry the toolpath kernel computes for the regeneration besides
// toolpaths: fillet triangles between part and check surfaces, the silhouette
// of a mesh and the offset of a boundary. Each call loads the kernel library
// for itself, runs one kernel operation on the calling thread and releases
// the library before it returns. Without a loaded library each answers an
// empty result (with an error where the call has an error list).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Boundary2D;
namespace KernelUtility {
struct ToolpathSegment;
}

// The fillet triangles (x, y, z of three corners, millimetres) that a fillet
// tool of `diameter` and `cornerRadius` leaves between the surfaces of the two
// STL files (millimetres). Sizes and tolerances are in the document unit
// (`unitIndex` 0 inch, 1 millimetre); the kernel's errors and warnings replace
// the lists.
std::vector<std::array<double, 9>> generateFillets(const std::u16string& partPath,
                                                   const std::u16string& checkPath, double diameter,
                                                   double cornerRadius, double tolerance, double stlTolerance,
                                                   bool allowUndercut, int32_t unitIndex,
                                                   std::vector<std::string>& errors,
                                                   std::vector<std::string>& warnings);

// The silhouette of the mesh seen along Z as boundaries in its XY plane, gaps
// narrower than the tool closed; tolerance and radius pass unconverted. The
// kernel's errors and warnings replace the lists.
std::vector<Boundary2D> generateSilhouette(const std::u16string& path, double tolerance, double toolRadius,
                                           std::vector<std::string>& errors,
                                           std::vector<std::string>& warnings);

// The boundary offset by `distance`: outwards when positive, inwards when
// negative; a copy for exactly 0. Empty when the kernel fails.
std::vector<Boundary2D> offsetBoundary(const Boundary2D& boundary, double distance, double tolerance);

// A kernel pass as a boundary at depth 0: the first record gives the start,
// each later one an entity from the record before to its own (x, y), an arc
// about (cx, cy) for an arc record (clockwise for direction 2), else a line.
Boundary2D passToBoundary(const std::vector<KernelUtility::ToolpathSegment>& pass);
