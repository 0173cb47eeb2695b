#include "standins/xqkernel/cam/Linking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/ChordRefinement.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/SurfacePath.h"

namespace xqk::cam {

namespace {

const Vector3D& startOf(const Cut& cut) { return cut.passes.front().moves.front().end; }
const Vector3D& endOf(const Cut& cut) { return cut.passes.back().moves.back().end; }

bool isEmpty(const Cut& cut) {
    return cut.passes.empty() || cut.passes.front().moves.empty() || cut.passes.back().moves.empty();
}

bool canReverse(const Cut& cut) {
    if (!cut.reversible || cut.passes.size() != 1) {
        return false;
    }
    const auto& moves = cut.passes.front().moves;
    return std::all_of(moves.begin(), moves.end(), [](const Move& m) { return m.type == kLine; });
}

void reverse(Cut& cut) {
    auto& moves = cut.passes.front().moves;
    std::reverse(moves.begin(), moves.end());
}

Vector2D unit(double x, double y) {
    double l = std::hypot(x, y);
    return l > 1e-12 ? Vector2D(x / l, y / l) : Vector2D(0, 0);
}

Vector2D rotated(const Vector2D& v, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return Vector2D(v.x * c - v.y * s, v.x * s + v.y * c);
}

bool isArc(int type) { return type == kArcCcw || type == kArcCw || type == kHelixCcw || type == kHelixCw; }
bool isCounterClockwise(int type) { return type == kArcCcw || type == kHelixCcw; }

// Direction of travel in XY where a move leaves `from` (start) or reaches its end.
Vector2D moveDirection(const Vector3D& from, const Move& move, bool atEnd) {
    if (isArc(move.type)) {
        const Vector3D& p = atEnd ? move.end : from;
        Vector2D radial(p.x - move.centre.x, p.y - move.centre.y);
        Vector2D tangent =
            isCounterClockwise(move.type) ? Vector2D(-radial.y, radial.x) : Vector2D(radial.y, -radial.x);
        return unit(tangent.x, tangent.y);
    }
    return unit(move.end.x - from.x, move.end.y - from.y);
}

// All moves of a cut with the point each starts from.
std::vector<std::pair<Vector3D, const Move*>> movesOf(const Cut& cut) {
    std::vector<std::pair<Vector3D, const Move*>> out;
    Vector3D at = startOf(cut);
    bool first = true;
    for (const Pass& pass : cut.passes) {
        for (const Move& m : pass.moves) {
            if (!first) {
                out.emplace_back(at, &m);
            }
            first = false;
            at = m.end;
        }
    }
    return out;
}

Vector2D startDirection(const Cut& cut) {
    for (const auto& [from, move] : movesOf(cut)) {
        Vector2D d = moveDirection(from, *move, false);
        if (d.x != 0 || d.y != 0) {
            return d;
        }
    }
    return Vector2D(1, 0);
}

Vector2D endDirection(const Cut& cut) {
    auto moves = movesOf(cut);
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        Vector2D d = moveDirection(it->first, *it->second, true);
        if (d.x != 0 || d.y != 0) {
            return d;
        }
    }
    return Vector2D(1, 0);
}

double sampleStep(const DropCutter& part) { return std::max(part.getReach() / 4, 1e-3); }

// True when the tool moving straight from a to b stays on or above the part
// (within the tolerance): checked at eighths at least and no farther apart
// than a sixteenth of the reach, so that a short move climbing a steep wall
// is seen between its ends.
bool clearsPart(const DropCutter* part, const Vector3D& a, const Vector3D& b, double tolerance) {
    if (!part) {
        return true;
    }
    double length = std::hypot(b.x - a.x, b.y - a.y);
    int count = std::max(8, static_cast<int>(std::ceil(length / (sampleStep(*part) / 4))));
    for (int k = 0; k <= count; ++k) {
        double t = static_cast<double>(k) / count;
        Vector3D p = a + (b - a) * t;
        if (part->getTipZ(p.x, p.y) > p.z + tolerance) {
            return false;
        }
    }
    return true;
}

bool pathClearsPart(const DropCutter* part, const std::vector<Vector3D>& points, double tolerance) {
    for (size_t k = 1; k < points.size(); ++k) {
        if (!clearsPart(part, points[k - 1], points[k], tolerance)) {
            return false;
        }
    }
    return true;
}

// Points of an arc about `centre` from `from`, turning by `angle` (signed,
// counter-clockwise positive), `from` left out, within the tolerance.
void appendArc(std::vector<Vector3D>& out, const Vector3D& from, const Vector2D& centre, double angle,
               double tolerance) {
    double radius = std::hypot(from.x - centre.x, from.y - centre.y);
    double step = 2 * std::acos(std::clamp(1 - tolerance / std::max(radius, tolerance), -1.0, 1.0));
    int count = std::clamp(static_cast<int>(std::ceil(std::fabs(angle) / std::max(step, 1e-3))), 1, 10000);
    Vector2D r(from.x - centre.x, from.y - centre.y);
    for (int k = 1; k <= count; ++k) {
        Vector2D p = centre + rotated(r, angle * k / count);
        out.emplace_back(p.x, p.y, from.z);
    }
}

// The points of a lead into `at`, where the cut leaves along `d`, laid out on
// the left (side 1) or right (side -1) of the cut; the first point is where
// the lead starts, the last is `at`.
std::vector<Vector3D> leadInPoints(const Vector3D& at, const Vector2D& d, const Lead& lead, int side,
                                   double tolerance) {
    std::vector<Vector3D> back{at};
    if (lead.verticalRadius > tolerance) {
        double r = lead.verticalRadius;
        double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / r));
        int count = std::max(2, static_cast<int>(std::ceil(std::numbers::pi / 2 / step)));
        for (int k = 1; k <= count; ++k) {
            double t = std::numbers::pi / 2 * k / count;
            back.emplace_back(at.x - d.x * r * std::sin(t), at.y - d.y * r * std::sin(t),
                              at.z + r * (1 - std::cos(t)));
        }
    }
    Vector2D heading = d;
    Vector2D normal = Vector2D(-d.y, d.x) * side;
    if (lead.horizontalRadius > tolerance) {
        double sweep = lead.horizontalSweep > 0 ? std::min(lead.horizontalSweep, 180.0) : 90.0;
        double angle = sweep * std::numbers::pi / 180;
        const Vector3D p = back.back();
        Vector2D centre = Vector2D(p.x, p.y) + normal * lead.horizontalRadius;
        // Travelling forward the arc turns towards its centre; laid out backwards it turns the other way.
        appendArc(back, p, centre, -side * angle, tolerance);
        heading = rotated(heading, -side * angle);
    }
    if (lead.linearDistance > tolerance) {
        Vector2D u = lead.perpendicular ? -normal : heading;
        const Vector3D p = back.back();
        back.emplace_back(p.x - u.x * lead.linearDistance, p.y - u.y * lead.linearDistance, p.z);
    }
    std::reverse(back.begin(), back.end());
    return back;
}

// The length of a lead's way, its parts as leadInPoints lays them out.
double lengthOf(const Lead& lead) {
    double sweep = lead.horizontalSweep > 0 ? std::min(lead.horizontalSweep, 180.0) : 90.0;
    return std::max(lead.verticalRadius, 0.0) * std::numbers::pi / 2 +
           std::max(lead.horizontalRadius, 0.0) * sweep * std::numbers::pi / 180 +
           std::max(lead.linearDistance, 0.0);
}

Lead scaled(Lead lead, double factor) {
    lead.horizontalRadius *= factor;
    lead.verticalRadius *= factor;
    lead.linearDistance *= factor;
    return lead;
}

// A lead longer than this share of its cut spends more feed in the air than
// the cut is worth: short fragments (of a corner, a pass cut by the
// boundary) get leads in proportion.
constexpr double kLeadShare = 0.1;
// A lead that fits on neither side is halved this many times at most before
// the cut is entered without one.
constexpr int kLeadHalvings = 6;

// A lead that does not cut the part, on whichever side allows it, no longer
// than its share of the cut (`cutLength`) and made smaller where it has no
// room; just the point itself when not even the smallest fits.
std::vector<Vector3D> leadFor(const Vector3D& at, const Vector2D& d, const Lead& lead, bool in,
                              const DropCutter* part, double tolerance, double cutLength) {
    if (lead.isEmpty()) {
        return {at};
    }
    double length = lengthOf(lead);
    Lead sized = length > kLeadShare * cutLength ? scaled(lead, kLeadShare * cutLength / length) : lead;
    for (int halving = 0; halving <= kLeadHalvings && lengthOf(sized) > tolerance; ++halving) {
        for (int side : {1, -1}) {
            std::vector<Vector3D> points = leadInPoints(at, in ? d : -d, sized, side, tolerance);
            if (pathClearsPart(part, points, tolerance)) {
                if (!in) {
                    std::reverse(points.begin(), points.end());
                }
                return points;
            }
        }
        sized = scaled(sized, 0.5);
    }
    return {at};
}

double lengthOf(const Cut& cut) {
    double length = 0;
    for (const auto& [from, move] : movesOf(cut)) {
        length += (move->end - from).getLength();
    }
    return length;
}

std::vector<Move> linesThrough(const std::vector<Vector3D>& points, size_t from) {
    std::vector<Move> moves;
    for (size_t k = from; k < points.size(); ++k) {
        moves.push_back({kLine, points[k], {}});
    }
    return moves;
}

bool samePoint(const Vector3D& a, const Vector3D& b) { return (a - b).getLength() <= 1e-9; }

class Linker {
public:
    Linker(const LinkParameters& p, const DropCutter* part, double topZ) : p_(p), part_(part) {
        safe_ = std::max(p.heights.safeDistance, 0.0);
        clearanceZ_ = std::max(p.heights.clearance, topZ + safe_);
        retractZ_ = p.heights.retract > -HUGE_VAL ? std::min(p.heights.retract, clearanceZ_) : topZ + safe_;
    }

    void add(const Cut& cut) {
        const Vector3D& start = startOf(cut);
        const double length = lengthOf(cut);
        if (!started_) {
            std::vector<Vector3D> lead =
                leadFor(start, startDirection(cut), p_.leadIn, true, part_, p_.tolerance, length);
            const Vector3D& entry = lead.front();
            emit(kRapid, {{kLine, Vector3D(entry.x, entry.y, clearanceZ_), {}}});
            descend(entry, clearanceZ_, cut.clearAbove);
            enter(lead);
            started_ = true;
            runLength_ = 0;
        } else if (!tryStayDown(start)) {
            leaveCut();
            std::vector<Vector3D> lead =
                leadFor(start, startDirection(cut), p_.leadIn, true, part_, p_.tolerance, length);
            travel(lead.front(), cut.clearAbove);
            enter(lead);
            runLength_ = 0;
        }
        bool first = true;
        for (const Pass& pass : cut.passes) {
            std::vector<Move> moves = pass.moves;
            if (first && !moves.empty() && samePoint(moves.front().end, position_)) {
                moves.erase(moves.begin());
            }
            first = false;
            emit(pass.kind, std::move(moves));
        }
        leadOutDirection_ = endDirection(cut);
        runLength_ += length;
    }

    Toolpath finish() {
        if (started_) {
            leaveCut();
            if (position_.z < clearanceZ_) {
                emit(kRapid, {{kLine, Vector3D(position_.x, position_.y, clearanceZ_), {}}});
            }
        }
        return std::move(passes_);
    }

private:
    void emit(int kind, std::vector<Move> moves) {
        if (moves.empty()) {
            return;
        }
        position_ = moves.back().end;
        if (kind == kRapid && !passes_.empty() && passes_.back().kind == kRapid) {
            auto& target = passes_.back().moves;
            target.insert(target.end(), moves.begin(), moves.end());
            return;
        }
        passes_.push_back(Pass{kind, std::move(moves)});
    }

    // The lead-out of the run of cuts the tool is on.
    void leaveCut() {
        std::vector<Vector3D> out =
            leadFor(position_, leadOutDirection_, p_.leadOut, false, part_, p_.tolerance, runLength_);
        emit(kLeadOut, linesThrough(out, 1));
    }

    // Rapid down from `height` to the safe distance over `point`, or over the
    // stock under it (no higher than `clearAbove`) where that stands higher;
    // to the point itself where it lies that far above the part and the stock
    // (a lead that starts in the air).
    void descend(const Vector3D& point, double height, double clearAbove) {
        double material = std::max(point.z, stockUnder(p_.stock, point.x, point.y, clearAbove));
        double above = material + safe_;
        if (part_) {
            double under = std::max(part_->getTipZ(point.x, point.y),
                                    stockUnder(p_.stock, point.x, point.y, clearAbove));
            if (under > -HUGE_VAL && point.z >= under + safe_) {
                above = point.z;
            }
        }
        if (above < height) {
            emit(kRapid, {{kLine, Vector3D(point.x, point.y, above), {}}});
        }
    }

    // The lead-in from its first point (plunging to it from where the tool is) to the cut's start.
    void enter(const std::vector<Vector3D>& lead) {
        if (lead.size() > 1) {
            emit(kLeadIn, linesThrough(lead, samePoint(lead.front(), position_) ? 1 : 0));
        }
    }

    // A rapid from the tool's position to the safe distance over `to`.
    void travel(const Vector3D& to, double clearAbove) {
        const Vector3D& from = position_;
        double height = p_.retract == RetractPolicy::kFull      ? clearanceZ_
                        : p_.retract == RetractPolicy::kMinimum ? retractZ_
                                                                : std::max(from.z, to.z) + safe_;
        height = std::max(height, std::max(from.z, to.z) + safe_);
        if (part_) {
            height = std::max(height, highestAlong(*part_, from, to) + safe_ + p_.tolerance);
        }
        if (p_.stock) {
            height = std::max(height, highestAlong(*p_.stock, from, to) + safe_ + p_.tolerance);
        }
        std::vector<Move> moves;
        if (from.z < height) {
            moves.push_back({kLine, Vector3D(from.x, from.y, height), {}});
        }
        moves.push_back({kLine, Vector3D(to.x, to.y, height), {}});
        emit(kRapid, std::move(moves));
        descend(to, height, clearAbove);
    }

    // A link along the surface, or a straight one lifted by the safe
    // distance where the part stays at least that far below it, when it is
    // short enough.
    bool tryStayDown(const Vector3D& to) {
        const Vector3D from = position_;
        const double gap = std::hypot(to.x - from.x, to.y - from.y);
        const bool near = p_.maxStaydown > 0 && gap <= p_.maxStaydown;
        const bool joined = p_.alongSurface && gap <= p_.joinDistance;
        if ((!near && !joined) || (p_.canStayDown && !p_.canStayDown(from, to))) {
            return false;
        }
        if (p_.alongSurface && part_) {
            std::vector<Vector3D> way = wayAlongSurface(*part_, p_.shrunk, from, to, p_.tolerance);
            if (!way.empty()) {
                emit(kTransition, linesThrough(way, 0));
                return true;
            }
        }
        if (!near || !clearsPart(part_, from, to, p_.tolerance)) {
            return false;
        }
        std::vector<Move> moves;
        if (safe_ > 0) {
            moves.push_back({kLine, from + Vector3D(0, 0, safe_), {}});
            moves.push_back({kLine, to + Vector3D(0, 0, safe_), {}});
        } else {
            moves.push_back({kLine, to, {}});
        }
        emit(kTransition, std::move(moves));
        return true;
    }

    const LinkParameters& p_;
    const DropCutter* part_;
    double safe_ = 0;
    double clearanceZ_ = 0;
    double retractZ_ = 0;
    Toolpath passes_;
    Vector3D position_;
    Vector2D leadOutDirection_;
    // The cuts machined since the tool last came down, joined by stay-down links.
    double runLength_ = 0;
    bool started_ = false;
};

}  // namespace

void orderCuts(std::vector<Cut>& cuts, double joinDistance) {
    std::vector<Cut> pending;
    for (Cut& c : cuts) {
        if (!isEmpty(c)) {
            pending.push_back(std::move(c));
        }
    }
    const size_t n = pending.size();
    // A cut taken one way: forwards or reversed.
    struct Taken {
        size_t cut;
        bool reversed = false;
    };
    auto entryOf = [&pending](const Taken& t) -> const Vector3D& {
        return t.reversed ? endOf(pending[t.cut]) : startOf(pending[t.cut]);
    };
    auto exitOf = [&pending](const Taken& t) -> const Vector3D& {
        return t.reversed ? startOf(pending[t.cut]) : endOf(pending[t.cut]);
    };
    auto planDistance = [](const Vector3D& a, const Vector3D& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // For each cut taken forwards (0) or reversed (1), the other cuts of its
    // group, each taken some way, that end within the join distance of where
    // it starts: what the tool may come from along the part. The ends are
    // found through square cells of the join distance's size.
    std::vector<std::array<std::vector<Taken>, 2>> before(joinDistance > 0 ? n : 0);
    auto cellOf = [joinDistance](const Vector3D& p) {
        auto index = [joinDistance](double v) {
            return static_cast<int64_t>(std::clamp(std::floor(v / joinDistance), -1e15, 1e15));
        };
        return std::pair{index(p.x), index(p.y)};
    };
    std::map<std::pair<int64_t, int64_t>, std::vector<Taken>> exits;
    for (size_t j = 0; j < before.size(); ++j) {
        for (int way = 0; way < (canReverse(pending[j]) ? 2 : 1); ++way) {
            const Vector3D& exit = exitOf({j, way == 1});
            if (std::isfinite(exit.x) && std::isfinite(exit.y)) {
                exits[cellOf(exit)].push_back({j, way == 1});
            }
        }
    }
    for (size_t k = 0; k < before.size(); ++k) {
        for (int way = 0; way < (canReverse(pending[k]) ? 2 : 1); ++way) {
            const Vector3D& entry = entryOf({k, way == 1});
            if (!std::isfinite(entry.x) || !std::isfinite(entry.y)) {
                continue;
            }
            const auto [cx, cy] = cellOf(entry);
            std::vector<Taken>& list = before[k][way];
            for (int64_t x = cx - 1; x <= cx + 1; ++x) {
                for (int64_t y = cy - 1; y <= cy + 1; ++y) {
                    auto found = exits.find({x, y});
                    if (found == exits.end()) {
                        continue;
                    }
                    for (const Taken& t : found->second) {
                        if (t.cut != k && pending[t.cut].group == pending[k].group &&
                            planDistance(exitOf(t), entry) <= joinDistance) {
                            list.push_back(t);
                        }
                    }
                }
            }
            // In the cuts' order, so that of equally near ends the first is walked to.
            std::sort(list.begin(), list.end(), [](const Taken& a, const Taken& b) {
                return a.cut != b.cut ? a.cut < b.cut : a.reversed < b.reversed;
            });
        }
    }
    std::vector<Cut> ordered;
    ordered.reserve(n);
    std::vector<char> used(n, 0);
    std::vector<size_t> seen(n, n);  // the pick in which a walk back passed the cut
    Vector3D at;
    for (size_t pick = 0; pick < n; ++pick) {
        int group = std::numeric_limits<int>::max();
        for (size_t k = 0; k < n; ++k) {
            if (!used[k]) {
                group = std::min(group, pending[k].group);
            }
        }
        Taken chosen{n};
        double nearest = HUGE_VAL;
        for (size_t k = 0; k < n; ++k) {
            if (used[k] || pending[k].group != group) {
                continue;
            }
            if (ordered.empty()) {
                chosen = {k};  // the first cut stays first
                break;
            }
            for (int way = 0; way < (canReverse(pending[k]) ? 2 : 1); ++way) {
                double d = (entryOf({k, way == 1}) - at).getLength();
                if (d < nearest) {
                    nearest = d;
                    chosen = {k, way == 1};
                }
            }
        }
        // Where the tool lifts to reach the nearest cut, it comes down at the
        // head of the run that cut belongs to: back from cut to cut that ends
        // within the join distance of the next one's start, around a loop once.
        if (!before.empty() && !ordered.empty() && planDistance(entryOf(chosen), at) > joinDistance) {
            seen[chosen.cut] = pick;
            for (bool walked = true; walked;) {
                walked = false;
                const Taken* back = nullptr;
                double best = HUGE_VAL;
                for (const Taken& t : before[chosen.cut][chosen.reversed ? 1 : 0]) {
                    if (used[t.cut] || seen[t.cut] == pick) {
                        continue;  // a cut taken is moved out of `pending`
                    }
                    double d = planDistance(exitOf(t), entryOf(chosen));
                    if (d < best) {
                        best = d;
                        back = &t;
                    }
                }
                if (back) {
                    chosen = *back;
                    seen[chosen.cut] = pick;
                    walked = true;
                }
            }
        }
        used[chosen.cut] = 1;
        if (chosen.reversed) {
            reverse(pending[chosen.cut]);
        }
        at = endOf(pending[chosen.cut]);
        ordered.push_back(std::move(pending[chosen.cut]));
    }
    cuts = std::move(ordered);
}

void dropShortCuts(std::vector<Cut>& cuts, double tolerance) {
    std::erase_if(cuts, [tolerance](const Cut& cut) {
        if (isEmpty(cut)) {
            return true;
        }
        double length = 0;
        for (const auto& [from, move] : movesOf(cut)) {
            length += (move->end - from).getLength();
            if (length > tolerance) {
                return false;
            }
        }
        return true;
    });
}

std::vector<Vector3D> wayAlongSurface(const DropCutter& part, const DropCutter* shrunk, const Vector3D& a,
                                      const Vector3D& b, double tolerance) {
    std::vector<std::vector<Vector3D>> runs =
        dropAlong(part, {Vector2D(a.x, a.y), Vector2D(b.x, b.y)}, tolerance, DropLimits{});
    if (runs.size() != 1 || runs[0].size() < 2) {
        return {};
    }
    std::vector<Vector3D>& way = runs[0];
    auto same = [tolerance](const Vector3D& p, const Vector3D& q) {
        return p.x == q.x && p.y == q.y && std::fabs(p.z - q.z) <= tolerance;
    };
    if (!same(way.front(), a) || !same(way.back(), b)) {
        return {};
    }
    way.front() = a;
    way.back() = b;
    if (shrunk) {
        ChordRefinement<Vector3D> refinement(
            *shrunk, shrunk->getReach(), tolerance, [](const Vector3D& p) { return p; },
            [&part](const Vector3D& p, const Vector3D& q) {
                Vector3D m = (p + q) * 0.5;
                double z = part.getTipZ(m.x, m.y);
                return z == kNoContact ? m : Vector3D(m.x, m.y, std::max(z, m.z));
            });
        way = refinement.refine(way);
    }
    way.erase(way.begin());
    return way;
}

double highestAlong(const DropCutter& part, const Vector3D& a, const Vector3D& b) {
    double length = std::hypot(b.x - a.x, b.y - a.y);
    int count = std::max(1, static_cast<int>(std::ceil(length / sampleStep(part))));
    double highest = -HUGE_VAL;
    for (int k = 0; k <= count; ++k) {
        double t = static_cast<double>(k) / count;
        highest = std::max(highest, part.getTipZ(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
    }
    return highest;
}

Toolpath linkCuts(const std::vector<Cut>& cuts, const LinkParameters& parameters, const DropCutter* part) {
    double topZ = -HUGE_VAL;
    for (const Cut& cut : cuts) {
        for (const Pass& pass : cut.passes) {
            for (const Move& m : pass.moves) {
                topZ = std::max(topZ, m.end.z);
            }
        }
    }
    if (part && !part->getMesh().isEmpty()) {
        topZ = std::max(topZ, part->getMesh().getMaximum().z);
    }
    topZ = std::max(topZ, stockTop(parameters.stock));
    if (topZ == -HUGE_VAL) {
        return {};
    }
    Linker linker(parameters, part, topZ);
    for (const Cut& cut : cuts) {
        if (!isEmpty(cut)) {
            linker.add(cut);
        }
    }
    return linker.finish();
}

}  // namespace xqk::cam
