// A tool's outline from the lines and arcs on a level of the part.

#include <list>

#include "geometry/Math.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/EntityIterator.h"
#include "qor/mastercam/MasterCam.h"

namespace {

struct Segment {
    bool isArc = false;
    Vector2D start;
    Vector2D end;
    Vector2D center;
    bool clockwise = false;  // direction flag: the arc runs clockwise from start to end

    Segment reversed() const {
        Segment r = *this;
        std::swap(r.start, r.end);
        r.clockwise = !clockwise;
        return r;
    }
};

Vector2D planar(const Vector3D& p) { return Vector2D(p.x, p.y); }

// Lines and arcs of the level in database order, each oriented upward.
std::list<Segment> collectSegments(int32_t level) {
    std::list<Segment> segments;
    mastercam::EntityIterator entities(mastercam::ENT_LIVE, mastercam::L_ID | mastercam::A_ID);
    while (const mastercam::ent* record = entities.next()) {
        if (record->level != level) {
            continue;
        }
        mastercam::Entity entity(const_cast<mastercam::ent*>(record));
        Segment segment;
        segment.start = planar(entity.getStartPoint());
        segment.end = planar(entity.getEndPoint());
        bool swapped = segment.start.y > segment.end.y;
        if (swapped) {
            std::swap(segment.start, segment.end);
        }
        // An arc with a chord below 0.001 counts as a straight piece.
        if (entity.isArc() && (segment.end - segment.start).squaredLength() >= 1e-6) {
            segment.isArc = true;
            segment.center = planar(entity.getCenter());
            segment.clockwise = (entity.getSweep() < 0) != swapped;
        }
        segments.push_back(segment);
    }
    return segments;
}

// Chains the segments into one outline: each round moves the remaining segment
// that meets an end of the outline most closely (earlier candidates and
// placements win ties).
std::list<Segment> chainSegments(std::list<Segment> remaining) {
    std::list<Segment> outline;
    outline.splice(outline.end(), remaining, remaining.begin());
    while (!remaining.empty()) {
        auto best = remaining.end();
        int bestPlacement = 0;
        double bestDistance = 0;
        for (auto candidate = remaining.begin(); candidate != remaining.end(); ++candidate) {
            const double distances[4] = {
                (candidate->start - outline.back().end).squaredLength(),     // appended
                (candidate->end - outline.back().end).squaredLength(),       // appended reversed
                (candidate->end - outline.front().start).squaredLength(),    // prepended
                (candidate->start - outline.front().start).squaredLength(),  // prepended reversed
            };
            for (int placement = 0; placement < 4; ++placement) {
                if (best == remaining.end() || distances[placement] < bestDistance) {
                    best = candidate;
                    bestPlacement = placement;
                    bestDistance = distances[placement];
                }
            }
        }
        Segment segment = bestPlacement == 1 || bestPlacement == 3 ? best->reversed() : *best;
        if (bestPlacement < 2) {
            outline.push_back(segment);
        } else {
            outline.push_front(segment);
        }
        remaining.erase(best);
    }
    return outline;
}

}  // namespace

ProfileElementList MasterCam::getLevelProfile(int32_t level, double scale) {
    ProfileElementList profile;
    std::list<Segment> segments = collectSegments(level);
    if (segments.empty()) {
        return profile;
    }
    std::list<Segment> outline = chainSegments(std::move(segments));
    profile.emplace_back(outline.front().start.x, outline.front().start.y);
    for (const Segment& segment : outline) {
        if (segment.isArc) {
            ProfileElement point(segment.end.x, segment.end.y, segment.center.x, segment.center.y);
            point.ccw = !segment.clockwise;
            profile.push_back(point);
        } else {
            profile.emplace_back(segment.end.x, segment.end.y);
        }
    }
    BoundingBox2D box = getProfileBoundingBox(profile);
    if (box.minimum.x != 0 || box.minimum.y != 0) {
        translateProfile(profile, -box.minimum.x, -box.minimum.y);
    }
    // A flat cap that ends on the axis is no part of the outline.
    if (profile.size() >= 2) {
        const ProfileElement& last = profile.back();
        const ProfileElement& previous = profile[profile.size() - 2];
        if (!last.isArc && last.x < Math::getEpsilon() && Math::isZero(last.y - previous.y)) {
            profile.pop_back();
        }
    }
    scaleProfile(profile, scale);
    return profile;
}
