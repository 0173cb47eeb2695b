#pragma once
// How the tool enters a cut from the level above: a plunge, a ramp down the
// last stretch of a closed path (or whole laps of it) or forth and back along
// the start of an open one, or a helix beside the start.

#include <vector>

#include "standins/xqkernel/cam/Offsetting.h"

namespace xqk::cam {

class PathBuilder;

// How the tool enters a level.
enum class Entry { kPlunge, kProfileRamp, kZigZagRamp, kHelix };

struct EntryParameters {
    Entry entry = Entry::kPlunge;
    double tolerance = 0.01;
    double rampAngleDegrees = 0;  // entries other than the plunge; 0 or >= 90 plunges
    // The helix tries its largest diameter, then halves it down to the smallest.
    double helixMaxDiameter = 0;
    double helixMinDiameter = 0;
    // Climb: the region lies on the left of the path.
    bool climb = true;
};

class Entering {
public:
    // A helix must stay among the allowed tool positions (none: no helix).
    // The rings must outlive the object.
    Entering(const EntryParameters& parameters, const std::vector<Ring>& allowed);

    // Brings the tool onto `path` at its first point at height z, having cut
    // down from zFrom: approaches from above, then enters.
    void enter(PathBuilder& builder, const std::vector<Vector2D>& path, bool closed, double zFrom,
               double z) const;

private:
    void plunge(PathBuilder& builder, const Vector2D& at, double zFrom, double z) const;
    bool helix(PathBuilder& builder, const std::vector<Vector2D>& path, double zFrom, double z,
               double needed) const;

    EntryParameters p_;
    const std::vector<Ring>& allowed_;
    double slope_ = 0;
};

}  // namespace xqk::cam
