#pragma once
// Quality of a line-and-arc toolpath against the polyline it replaces: the
// largest distance of any input point from the output and of the output from the
// input, the segment ratio, the share of length emitted as arcs, the largest gap
// of an arc (start and end at different distances from its centre) and the
// tangent breaks at joints that involve an arc. Header-only so that benchmarks and
// tests share it; SegmentCollector gathers the output of any ToolpathStream chain.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/Arc3D.h"
#include "geometry/Math.h"
#include "geometry/Vector3D.h"
#include "nc/ToolpathStream.h"

struct PathSegment {
    bool isArc = false;
    Vector3D start;
    Vector3D end;
    Vector3D center;
    Vector3D normal;
    int type = 0;
};

// Keeps moves and arcs as segments from the previous end; everything else is accepted.
class SegmentCollector final : public ToolpathStream {
public:
    std::vector<PathSegment> segments;
    Vector3D position;

    explicit SegmentCollector(const Vector3D& start = Vector3D()) : position(start) {}

    bool begin() override { return true; }
    bool toolChange() override { return true; }
    bool beginPass() override { return true; }
    bool dwell(double) override { return true; }
    bool move(const Vector3D& to, int type) override {
        segments.push_back({false, position, to, Vector3D(), Vector3D(), type});
        position = to;
        return true;
    }
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override {
        segments.push_back({true, position, to, center, normal, type});
        position = to;
        return true;
    }
    bool end() override { return true; }
};

struct QualityScore {
    double inputDeviation = 0;   // largest distance of an input point from the output
    double outputDeviation = 0;  // largest distance of the output from the input polyline
    double segmentRatio = 0;     // output segments per input segment
    double arcShare = 0;         // share of the output length in arcs
    double largestGap = 0;       // largest difference of an arc's start and end radius
    int tangentBreaks = 0;       // joints with an arc whose directions differ by more than 1 degree
};

namespace toolpath_quality {

inline Arc3D arcOf(const PathSegment& s) { return Arc3D(s.center, s.start, s.end, s.normal, Arc3D::ARC_CCW); }

inline double distanceToLine(const Vector3D& p, const Vector3D& a, const Vector3D& b) {
    Vector3D d = b - a;
    double l = d.getSquaredLength();
    double t = l > 1e-18 ? std::clamp((p - a).dot(d) / l, 0.0, 1.0) : 0.0;
    return (p - (a + d * t)).getLength();
}

inline double distanceToSegment(const Vector3D& p, const PathSegment& s) {
    if (!s.isArc)
        return distanceToLine(p, s.start, s.end);
    Arc3D arc = arcOf(s);
    if (std::fabs(arc.advance) < 1e-12 && std::fabs(arc.startRadius - arc.endRadius) < 1e-12) {
        Vector3D radial = p - arc.center;
        double u = radial.dot(arc.startDirection);
        double v = radial.dot(arc.perpendicular);
        double angle = std::atan2(v, u);
        if (angle < 0)
            angle += Math::getTwoPi();
        if (angle <= arc.sweep)
            return (p - arc.getPoint(angle / arc.sweep)).getLength();
        return std::min((p - s.start).getLength(), (p - s.end).getLength());
    }
    // Helix or spiral: the nearest of fine samples, then a golden-section search
    // about it (chords alone would lie inside the curve by their sag).
    const int pieces = 256;
    auto distanceAt = [&](double t) { return (p - arc.getPoint(t)).getLength(); };
    int nearest = 0;
    double best = distanceAt(0);
    for (int i = 1; i <= pieces; ++i) {
        double d = distanceAt(static_cast<double>(i) / pieces);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    double lo = std::max(0, nearest - 1) / double(pieces),
           hi = std::min(pieces, nearest + 1) / double(pieces);
    const double ratio = 0.6180339887498949;
    for (int k = 0; k < 60; ++k) {
        double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        if (distanceAt(a) < distanceAt(b))
            hi = b;
        else
            lo = a;
    }
    return std::min(best, distanceAt((lo + hi) / 2));
}

inline double segmentLength(const PathSegment& s) {
    return s.isArc ? arcOf(s).getLength() : (s.end - s.start).getLength();
}

inline Vector3D startTangent(const PathSegment& s) {
    return s.isArc ? arcOf(s).perpendicular : (s.end - s.start).normalized();
}

inline Vector3D endTangent(const PathSegment& s) {
    return s.isArc ? arcOf(s).endTangent().normalized() : (s.end - s.start).normalized();
}

// Both lists are in path order, so each search looks near the last match only.
constexpr size_t SEARCH_WINDOW = 64;

}  // namespace toolpath_quality

inline QualityScore scoreToolpath(const std::vector<Vector3D>& input,
                                  const std::vector<PathSegment>& output) {
    using namespace toolpath_quality;
    QualityScore score;
    if (input.size() < 2 || output.empty())
        return score;
    score.segmentRatio = static_cast<double>(output.size()) / static_cast<double>(input.size() - 1);

    size_t near = 0;
    for (const Vector3D& p : input) {
        size_t from = near > SEARCH_WINDOW ? near - SEARCH_WINDOW : 0;
        size_t to = std::min(output.size(), near + SEARCH_WINDOW);
        double best = INFINITY;
        for (size_t i = from; i < to; ++i) {
            double d = distanceToSegment(p, output[i]);
            if (d < best) {
                best = d;
                near = i;
            }
        }
        score.inputDeviation = std::max(score.inputDeviation, best);
    }

    size_t match = 0;
    double total = 0;
    double arcs = 0;
    for (size_t i = 0; i < output.size(); ++i) {
        const PathSegment& s = output[i];
        double length = segmentLength(s);
        total += length;
        if (s.isArc) {
            arcs += length;
            Arc3D arc = arcOf(s);
            score.largestGap = std::max(score.largestGap, std::fabs(arc.startRadius - arc.endRadius));
        }
        if (i > 0 && (s.isArc || output[i - 1].isArc) &&
            endTangent(output[i - 1]).dot(startTangent(s)) < std::cos(Math::DEGREES_TO_RADIANS))
            ++score.tangentBreaks;
        const int samples = 8;
        for (int k = 0; k <= samples; ++k) {
            double t = static_cast<double>(k) / samples;
            Vector3D q = s.isArc ? arcOf(s).getPoint(t) : s.start + (s.end - s.start) * t;
            size_t from = match > SEARCH_WINDOW ? match - SEARCH_WINDOW : 0;
            size_t to = std::min(input.size() - 1, match + 4 * SEARCH_WINDOW);
            double best = INFINITY;
            for (size_t j = from; j < to; ++j) {
                double d = distanceToLine(q, input[j], input[j + 1]);
                if (d < best) {
                    best = d;
                    match = j;
                }
            }
            score.outputDeviation = std::max(score.outputDeviation, best);
        }
    }
    score.arcShare = total > 0 ? arcs / total : 0;
    return score;
}
