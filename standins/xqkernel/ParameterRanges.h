#pragma once
// The ranges within which the kernel computes, one table for every numbered
// parameter of a length, angle, count or ratio, and the work a job would take.
//
// A range is set by the job's size (the box of its surfaces, contours and
// positions) and its tool where that is what matters: a stock to leave thicker
// than the part, a height a kilometre above it or a tolerance finer than any
// machine moves are refused before any work, with the parameter's name, its
// value and the range, instead of overflowing a grid or writing a toolpath of
// infinite coordinates. Only parameters that were written are looked at.

#include <string>
#include <vector>

#include "geometry/Vector3D.h"

namespace xqk {

struct StrategyJob;

// The box of everything a job holds, in millimetres; `valid` is false for a
// job holding nothing with a position.
struct JobExtent {
    bool valid = false;
    Vector3D minimum;
    Vector3D maximum;

    static JobExtent of(const StrategyJob& job);
    // The largest side of the box, at least kMinimumSize (also for an empty job).
    double size() const;
    // How far beyond the box heights and positions may lie.
    double reach() const;
};

// The smallest size a job is taken to have, so that a tiny or empty job still
// accepts ordinary values.
inline constexpr double kMinimumJobSize = 10.0;
// The finest tolerance the kernel computes to (a tenth of a micrometre).
inline constexpr double kFinestTolerance = 1e-4;
// The most points or grid cells a job may ask for. A toolpath of that many
// moves takes about a gigabyte on its way to the NC program.
inline constexpr double kWorkBudget = 5e6;

// Adds a text for each written parameter outside its range ("The stock to
// leave 1e+308 mm is out of range (from -5 to 120 mm)"). The cutter radius and
// the tolerance are taken as the kernel's other checks leave them: a value
// that is not above 0 has its own text there.
void checkRanges(const StrategyJob& job, std::vector<std::string>& problems);

// The work of passes spread `stepover` apart over the job's plan, sampled along
// each at the step the tolerance and the cutter allow, on `levels` levels:
// beyond kWorkBudget a text with the figure and the parameter to change
// (`stepoverName`, the tolerance, or `stepdownName` when the levels make it).
// A stepover or stepdown that is not above 0 is left to the strategy's own
// checks, and a job with a problem found already is not estimated.
void checkWork(const StrategyJob& job, double stepover, const char* stepoverName, double stepdown,
               const char* stepdownName, std::vector<std::string>& problems);

}  // namespace xqk
