#pragma once
// Parts and waits shared by the tests that run the kernel library.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

class Parameters;
class Vector3D;
namespace KernelUtility {
struct Kernel;
struct ToolpathSegment;
}  // namespace KernelUtility

namespace qortest {

// A hemisphere of `radius` about the origin on a square plate of side
// 3 x radius at Z 0, as ASCII STL; facets 3.75 degrees around, 1.875 up.
void writeHemisphere(const std::filesystem::path& path, double radius);
// The same facets, one call each.
void forEachHemisphereFacet(
    double radius, const std::function<void(const Vector3D&, const Vector3D&, const Vector3D&)>& facet);

// Polls the state while the kernel computes, for at most a minute; answers the
// last state read.
int32_t waitWhileComputing(KernelUtility::Kernel& kernel);

// Parallel finishing in millimetres with a ball of `cutterRadius`, zig-zag at
// `stepover`, retract height 20 and clearance height 40, both absolute.
Parameters ballFinishing(double cutterRadius, double tolerance, double stepover);

// The regeneration's road through KernelUtility: the job of `parameters` on
// the part in `stl` computed to Done, its toolpath into `segments`.
::testing::AssertionResult computeToolpath(const Parameters& parameters, const std::filesystem::path& stl,
                                           int32_t jobNumber,
                                           std::vector<KernelUtility::ToolpathSegment>& segments);

}  // namespace qortest
