#pragma once
// Comparisons of geometry values the geometry and NC tests share. A failure
// names both values in full and the line of the call.

#include <gtest/gtest.h>

#include <cmath>
#include <source_location>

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

inline void expectNear(const Vector2D& expected, const Vector2D& actual, double tolerance = 1e-12,
                       std::source_location where = std::source_location::current()) {
    if (::testing::AssertionResult result = isNear(expected, actual, tolerance); !result)
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
}

inline void expectNear(const Vector3D& expected, const Vector3D& actual, double tolerance = 1e-12,
                       std::source_location where = std::source_location::current()) {
    if (::testing::AssertionResult result = isNear(expected, actual, tolerance); !result)
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
}

}  // namespace geometrytest
