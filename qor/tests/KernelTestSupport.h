#pragma once
// Parts and waits shared by the tests that run the kernel library.

#include <cstdint>
#include <filesystem>

namespace KernelUtility {
struct Kernel;
}

namespace qortest {

// A hemisphere of `radius` about the origin on a square plate of side
// 3 x radius at Z 0, as ASCII STL; facets 3.75 degrees around, 1.875 up.
void writeHemisphere(const std::filesystem::path& path, double radius);

// Polls the state while the kernel computes, for at most a minute; answers the
// last state read.
int32_t waitWhileComputing(KernelUtility::Kernel& kernel);

}  // namespace qortest
