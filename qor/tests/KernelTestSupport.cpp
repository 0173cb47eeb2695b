/*
 * Builds a test part as ASCII STL, sets up a finishing job for it and runs that job through the
 * kernel. One generator hands out the part's triangles by callback, so the written file and a
 * caller's own geometry check see the same vertices. computeToolpath takes the job through
 * creation, loading, parameters, verification, generation, waiting and fetching in that order, and
 * the first step that fails ends it with an assertion failure.
 */
#include "qor/tests/KernelTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <locale>
#include <numbers>
#include <thread>

#include "base/CodePage.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/Vector3D.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/parameters/Parameters.h"

namespace qortest {

// Each of the 96 steps gives 48 x 2 dome triangles and 2 plate triangles, so the callback runs 96
// x 98 = 9408 times. All are counterclockwise seen from above. At ring 0 both upper corners are
// the pole, so the second triangle there has no area.
void forEachHemisphereFacet(
    double radius, const std::function<void(const Vector3D&, const Vector3D&, const Vector3D&)>& facet) {
    const int around = 96;
    const int up = 48;
    // Ring 0 is the pole and ring 48 the equator, where Z is zero only to within rounding.
    auto sphere = [radius](int ring, int step) {
        double polar = std::numbers::pi / 2 * ring / up;
        double azimuth = 2 * std::numbers::pi * step / around;
        return Vector3D(radius * std::sin(polar) * std::cos(azimuth),
                        radius * std::sin(polar) * std::sin(azimuth), radius * std::cos(polar));
    };
    // Stretches the direction until its larger component is 1.5 x radius, which puts the point on
    // the square's outline. Step 0 gives (1.5r, 0); step 12, at 45 degrees, gives the corner
    // (1.5r, 1.5r).
    auto plate = [radius](int step) {
        double azimuth = 2 * std::numbers::pi * step / around;
        double c = std::cos(azimuth);
        double s = std::sin(azimuth);
        double scale = 1.5 * radius / std::max(std::fabs(c), std::fabs(s));
        return Vector3D(c * scale, s * scale, 0);
    };
    for (int step = 0; step < around; ++step) {
        for (int ring = 0; ring < up; ++ring) {
            facet(sphere(ring, step), sphere(ring + 1, step), sphere(ring + 1, step + 1));
            facet(sphere(ring, step), sphere(ring + 1, step + 1), sphere(ring, step + 1));
        }
        // The plate starts at the equator; nothing closes the part below the dome.
        facet(sphere(up, step), plate(step), plate(step + 1));
        facet(sphere(up, step), plate(step + 1), sphere(up, step + 1));
    }
}

void writeHemisphere(const std::filesystem::path& path, double radius) {
    std::ofstream out(path);
    // A new stream takes the global locale, which could write a decimal comma or group digits.
    out.imbue(std::locale::classic());
    // 17 significant digits bring a double back unchanged when it is read.
    out.precision(17);
    out << "solid hemisphere\n";
    forEachHemisphereFacet(radius, [&out](const Vector3D& a, const Vector3D& b, const Vector3D& c) {
        // The normal is the same for every facet, whatever its slope; only the vertex order tells
        // the outer side.
        out << " facet normal 0 0 1\n  outer loop\n";
        for (const Vector3D* v : {&a, &b, &c}) {
            out << "   vertex " << v->x << ' ' << v->y << ' ' << v->z << '\n';
        }
        out << "  endloop\n endfacet\n";
    });
    out << "endsolid hemisphere\n";
}

int32_t waitWhileComputing(KernelUtility::Kernel& kernel) {
    // Starts as computing, so the loop goes on until a state below this one is read. A timeout has
    // no mark of its own: the caller gets a state that is still not below it.
    int32_t state = KernelUtility::KernelGeneratingToolpath;
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        KernelUtility::getState(kernel, state);
        if (state < KernelUtility::KernelGeneratingToolpath) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state;
}

Parameters ballFinishing(double cutterRadius, double tolerance, double stepover) {
    Parameters parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
    parameters.tool.type = TOOL_BALL_END_MILL;
    parameters.tool.diameter = 2 * cutterRadius;
    // A corner radius of half the diameter makes the end a full ball: cutterRadius 3 gives
    // diameter 6 and corner radius 3.
    parameters.tool.cornerRadius = cutterRadius;
    parameters.set<double>(ParameterID::TOLERANCE, tolerance);
    parameters.set<double>(ParameterID::STEPOVER, stepover);
    parameters.set(ParameterID::DIRECTION, 2);  // zig-zag
    parameters.set<double>(ParameterID::LINKING_RETRACT_HEIGHT, 20.0);
    parameters.set<double>(ParameterID::LINKING_CLEARANCE_HEIGHT, 40.0);
    parameters.set(ParameterID::LINKING_RETRACT_HEIGHT_ABSOLUTE, true);
    parameters.set(ParameterID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, true);
    return parameters;
}

::testing::AssertionResult computeToolpath(const Parameters& parameters, const std::filesystem::path& stl,
                                           int32_t jobNumber,
                                           std::vector<KernelUtility::ToolpathSegment>& segments) {
    KernelUtility::Kernel kernel;
    std::string message;
    if (!KernelUtility::createOperation(kernel, parameters, jobNumber) ||
        !KernelUtility::loadStl(kernel, 0, fromUTF8(stl.string())) ||
        !KernelUtility::setParameters(kernel, parameters, 0, BoundingBox3D(), 1)) {
        return ::testing::AssertionFailure() << "the job could not be given to the kernel";
    }
    // Only verifyParameters is given the message, so a refusal by generateToolpath adds no text of
    // its own.
    if (!KernelUtility::verifyParameters(kernel, message) || !KernelUtility::generateToolpath(kernel)) {
        return ::testing::AssertionFailure() << "the kernel refused the job: " << message;
    }
    int32_t state = waitWhileComputing(kernel);
    // The segments are fetched only from a finished job; after an earlier failure they are as the
    // caller passed them.
    if (state != KernelUtility::KernelDone || !KernelUtility::getToolpath(kernel, segments)) {
        return ::testing::AssertionFailure() << "the kernel ended in state " << state << ": "
                                             << ::testing::PrintToString(KernelUtility::getErrors(kernel));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qortest
