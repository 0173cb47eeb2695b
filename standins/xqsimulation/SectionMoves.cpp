#include "standins/xqsimulation/SectionMoves.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "standins/xqsimulation/CutterProfile.h"
#include "standins/xqsimulation/HeightMap.h"

namespace xqs {

using namespace Math;

namespace {

// The most chords one arc becomes, however fine the tolerance.
constexpr int kMaxChords = 100000;

int chordCount(double radius, double sweep, double tolerance) {
    double step = radius > tolerance ? 2 * std::acos(1 - tolerance / radius) : getPi();
    double n = std::ceil(std::abs(sweep) / std::max(step, 1e-6));
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxChords)));
}

// An arc about a vertical axis through `centre` (XY), from `from` to `to`;
// Z and the radius change evenly along it (a helix, or a spiral when the
// radii differ).
void appendHorizontalArc(const Vector3D& from, const Vector3D& to, const Vector3D& centre, bool ccw,
                         double tolerance, int section, std::vector<LineMove>& moves) {
    double r0 = std::hypot(from.x - centre.x, from.y - centre.y);
    double r1 = std::hypot(to.x - centre.x, to.y - centre.y);
    if (r0 < getEpsilon() || r1 < getEpsilon()) {
        moves.push_back({from, to, section});
        return;
    }
    double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    double sweep = std::atan2(to.y - centre.y, to.x - centre.x) - a0;
    bool closed = std::hypot(to.x - from.x, to.y - from.y) < getEpsilon();
    if (closed) {
        sweep = ccw ? getTwoPi() : -getTwoPi();
    } else if (ccw) {
        while (sweep <= 0)
            sweep += getTwoPi();
    } else {
        while (sweep >= 0)
            sweep -= getTwoPi();
    }
    int n = chordCount(std::max(r0, r1), sweep, tolerance);
    Vector3D last = from;
    for (int k = 1; k <= n; ++k) {
        double s = static_cast<double>(k) / n;
        Vector3D p = to;
        if (k < n) {
            double a = a0 + sweep * s, r = r0 + (r1 - r0) * s;
            p = Vector3D(centre.x + r * std::cos(a), centre.y + r * std::sin(a),
                         from.z + (to.z - from.z) * s);
        }
        moves.push_back({last, p, section});
        last = p;
    }
}

// An arc about `centre` in the plane through it, `from` and `to`, the one of
// the two ways round whose middle passes below (or above) the other's.
void appendVerticalArc(const Vector3D& from, const Vector3D& to, const Vector3D& centre, bool below,
                       double tolerance, int section, std::vector<LineMove>& moves) {
    Vector3D u = from - centre, v = to - centre;
    double r = u.getLength();
    if (r < getEpsilon() || v.getLength() < getEpsilon()) {
        moves.push_back({from, to, section});
        return;
    }
    Vector3D uh = u * (1 / r), vh = v.normalized();
    Vector3D across = vh - uh * vh.dot(uh);
    double sweep;
    Vector3D q;
    if (across.isNonZero()) {
        q = across.normalized();
        sweep = std::acos(std::clamp(uh.dot(vh), -1.0, 1.0));
        // The short way's middle against the long way's.
        Vector3D middle = (uh + vh).normalized();
        bool shortIsBelow = middle.z < 0 || (middle.z == 0 && q.z < 0);
        if (shortIsBelow != below) {
            q = -q;
            sweep = getTwoPi() - sweep;
        }
    } else {
        // Half a circle (or a full one): round by the vertical plane.
        Vector3D up = Vector3D(0, 0, 1) - uh * uh.z;
        q = up.isNonZero() ? up.normalized() : Vector3D(1, 0, 0);
        if (below)
            q = -q;
        sweep = uh.dot(vh) > 0 ? getTwoPi() : getPi();
    }
    int n = chordCount(r, sweep, tolerance);
    Vector3D last = from;
    for (int k = 1; k <= n; ++k) {
        double t = sweep * k / n;
        Vector3D p = k < n ? centre + uh * (r * std::cos(t)) + q * (r * std::sin(t)) : to;
        moves.push_back({last, p, section});
        last = p;
    }
}

}  // namespace

bool isKnownSegmentType(int type, bool& fiveAxis) {
    fiveAxis = type == XQ_TYPE_LINE_5D_AXIS || type == XQ_TYPE_LINE_5D_ROTATION;
    switch (type) {
        case XQ_TYPE_LINE:
        case XQ_TYPE_HARC_CCW:
        case XQ_TYPE_HARC_CW:
        case XQ_TYPE_VARC_BELOW:
        case XQ_TYPE_VARC_ABOVE:
        case XQ_TYPE_HELICAL_ARC_CCW:
        case XQ_TYPE_HELICAL_ARC_CW:
        case XQ_TYPE_LINE_5D_AXIS:
        case XQ_TYPE_LINE_5D_ROTATION:
            return true;
        default:
            return false;
    }
}

bool appendLineMoves(const std::vector<XQSegment>& segments, const Vector3D& offset, double tolerance,
                     int section, std::vector<LineMove>& moves, const std::atomic<bool>& stop) {
    // Segments between two looks at the stop flag: a long toolpath takes a
    // while to go through before any row is cut.
    constexpr size_t kBatch = 4096;
    bool started = false;
    Vector3D last;
    for (size_t k = 0; k < segments.size(); ++k) {
        if (k % kBatch == 0 && stop.load(std::memory_order_relaxed))
            return false;
        const XQSegment& s = segments[k];
        Vector3D p = Vector3D(s.x, s.y, s.z) + offset;
        if (!started) {
            // The tool appears at the first position.
            moves.push_back({p, p, section});
        } else if (s.type & (XQ_TYPE_HARC | XQ_TYPE_HELICAL_ARC)) {
            bool ccw = s.type & (XQ_TYPE_HARC_CCW | XQ_TYPE_HELICAL_ARC_CCW);
            appendHorizontalArc(last, p, Vector3D(s.xd, s.yd, s.zd) + offset, ccw, tolerance, section, moves);
        } else if (s.type & XQ_TYPE_VARC) {
            appendVerticalArc(last, p, Vector3D(s.xd, s.yd, s.zd) + offset, s.type == XQ_TYPE_VARC_BELOW,
                              tolerance, section, moves);
        } else {
            moves.push_back({last, p, section});
        }
        started = true;
        last = p;
    }
    return true;
}

size_t cutMoves(HeightMap& map, const std::vector<LineMove>& moves,
                const std::vector<CutterProfile>& profiles, int row0, int row1, const std::atomic<bool>& stop,
                const std::function<void(size_t)>& progress) {
    // Moves between two progress reports.
    constexpr size_t kBatch = 1024;
    double bandLow = map.centreY(row0), bandHigh = map.centreY(row1 - 1);
    size_t reported = 0;
    for (size_t k = 0; k < moves.size(); ++k) {
        if (stop.load(std::memory_order_relaxed))
            return k;
        if (k - reported == kBatch) {
            if (progress)
                progress(k - reported);
            reported = k;
        }
        const LineMove& m = moves[k];
        const CutterProfile& tool = profiles[static_cast<size_t>(m.section)];
        double reach = tool.getReach();
        if (std::max(m.from.y, m.to.y) + reach < bandLow || std::min(m.from.y, m.to.y) - reach > bandHigh)
            continue;
        map.cut(m.from, m.to, tool, row0, row1);
    }
    if (progress)
        progress(moves.size() - reported);
    return moves.size();
}

}  // namespace xqs
