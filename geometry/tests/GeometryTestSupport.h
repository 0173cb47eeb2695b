#pragma once
// Comparisons of geometry values the geometry and NC tests share. A failure
// names both values in full and the line of the call.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Vector2D.h"
#include "geometry/Vector3D.h"

namespace geometrytest {

// Every coordinate within the tolerance of the expected one (a NaN never is).
inline ::testing::AssertionResult isNear(const Vector2D& expected, const Vector2D& actual, double tolerance) {
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(expected);
}

inline ::testing::AssertionResult isNear(const Vector3D& expected, const Vector3D& actual, double tolerance) {
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance
                                         << " of " << ::testing::PrintToString(expected);
}

// The file and line of the call come from the compilers' built-ins (clang 14
// offers no std::source_location over the GNU library).
inline void expectNear(const Vector2D& expected, const Vector2D& actual, double tolerance = 1e-12,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (::testing::AssertionResult result = isNear(expected, actual, tolerance); !result)
        ADD_FAILURE_AT(file, line) << result.message();
}

inline void expectNear(const Vector3D& expected, const Vector3D& actual, double tolerance = 1e-12,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (::testing::AssertionResult result = isNear(expected, actual, tolerance); !result)
        ADD_FAILURE_AT(file, line) << result.message();
}

}  // namespace geometrytest
