/*
 * Builds entity records from plain values and puts them into the entity database. Each builder
 * fills a zeroed record of its kind and ends in addEntity, which stores a copy, so the builder's
 * own record is freed on return. Splines and NURBS that do not fit are refused before anything is
 * stored. The calls that take a node look it up in the database first, so an unknown pointer
 * yields false or null.
 */
#include "standins/mastercam/GeometryControl.h"

#include <cstring>
#include <memory>

#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/Host.h"

namespace mastercam::control {

namespace {

// A zeroed record of the kind, on the heap (records are 12 KB).
std::unique_ptr<ent> blankRecord(int32_t kind, int32_t level) {
    auto record = std::make_unique<ent>();
    // Must come before the kind and level are set; fields a builder leaves alone are then stored
    // as zero.
    std::memset(static_cast<void*>(record.get()), 0, sizeof(ent));
    record->id = kind;
    record->level = level;
    return record;
}

void put(double out[3], const Xyz& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace

DB_LIST_ENT* addEntity(const ent& record) {
    HostLock host;
    return host->area<EntityDatabase>().store(record, host->now());
}

DB_LIST_ENT* addPoint(const Xyz& position, int32_t level) {
    auto record = blankRecord(P_ID, level);
    put(record->pt.pt, position);
    return addEntity(*record);
}

DB_LIST_ENT* addLine(const Xyz& start, const Xyz& end, int32_t level) {
    auto record = blankRecord(L_ID, level);
    put(record->ln.e1, start);
    put(record->ln.e2, end);
    return addEntity(*record);
}

DB_LIST_ENT* addArc(const Xyz& center, double radius, double startAngle, double sweep, int16_t view,
                    int32_t level) {
    auto record = blankRecord(A_ID, level);
    put(record->ar.c, center);
    record->ar.r = radius;
    record->ar.sa = startAngle;
    record->ar.sw = sweep;
    record->ar.view = view;
    // Reads the centre, radius, angles and view from the record, so those must be set first. The
    // ends are fixed with the view as it is now; a later setView does not move them.
    eval_curve(record.get(), 0, 0, record->ar.ep1, false);
    eval_curve(record.get(), 0, 1, record->ar.ep2, false);
    return addEntity(*record);
}

DB_LIST_ENT* addSpline(double t0, double t1, const std::vector<std::array<Xyz, 4>>& pieces,
                       double maximumCurvature, int32_t level) {
    // Checked before the loop, which writes one `coef` entry per piece.
    if (pieces.empty() || pieces.size() > SPLINE_MAX_PIECES) {
        return nullptr;
    }
    auto record = blankRecord(S_ID, level);
    spline_ent& s = record->sp;
    s.t0 = t0;
    s.t1 = t1;
    s.max_curvature = maximumCurvature;
    s.pieces = static_cast<int32_t>(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto& b = pieces[i];
        const double p0[3] = {b[0].x, b[0].y, b[0].z}, p1[3] = {b[1].x, b[1].y, b[1].z};
        const double p2[3] = {b[2].x, b[2].y, b[2].z}, p3[3] = {b[3].x, b[3].y, b[3].z};
        for (int k = 0; k < 3; ++k) {
            // Bezier to power basis.
            s.coef[i][0][k] = p0[k];
            // The coefficients are powers of a local parameter from 0 to 1, as evalSpline expects.
            // Control values 0, 1, 2, 3 give 0, 3, 0, 0, so the middle of the piece is 1.5.
            s.coef[i][1][k] = 3 * (p1[k] - p0[k]);
            s.coef[i][2][k] = 3 * (p0[k] - 2 * p1[k] + p2[k]);
            s.coef[i][3][k] = -p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k];
        }
    }
    return addEntity(*record);
}

DB_LIST_ENT* addNurbs(int32_t degree, const std::vector<Xyz>& points, const std::vector<double>& knots,
                      const std::vector<double>& weights, int32_t level) {
    const auto count = static_cast<int32_t>(points.size());
    // The limits on degree and count keep the copies below inside the record's arrays. Degree 3
    // with 4 points needs 8 knots.
    if (degree < 1 || degree > NURBS_MAX_DEGREE || count < degree + 1 || count > NURBS_MAX_POINTS ||
        knots.size() != points.size() + static_cast<size_t>(degree) + 1 ||
        (!weights.empty() && weights.size() != points.size())) {
        return nullptr;
    }
    auto record = blankRecord(NB_ID, level);
    nurbs_ent& n = record->nb;
    n.degree = degree;
    n.count = count;
    for (size_t i = 0; i < points.size(); ++i) {
        n.points[i][0] = points[i].x;
        n.points[i][1] = points[i].y;
        n.points[i][2] = points[i].z;
        n.points[i][3] = weights.empty() ? 1.0 : weights[i];
        // Written as a negation so that a NaN weight is refused along with zero and negative ones.
        if (!(n.points[i][3] > 0)) {
            return nullptr;
        }
    }
    for (size_t i = 0; i < knots.size(); ++i) {
        n.knots[i] = knots[i];
        // Equal neighbours are allowed, since repeated knots are normal at the ends of a curve.
        if (i > 0 && !(knots[i - 1] <= knots[i])) {
            return nullptr;
        }
    }
    return addEntity(*record);
}

bool removeEntity(DB_LIST_ENT* eptr) {
    HostLock host;
    auto& entities = host->area<EntityDatabase>();
    if (entities.find(eptr) == nullptr) {
        return false;
    }
    entities.erase(eptr);
    return true;
}

bool setEntityFlags(DB_LIST_ENT* eptr, int32_t flags) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(eptr);
    if (node == nullptr) {
        return false;
    }
    // Replaces the whole flag word; to change one bit, pass the other bits as well.
    node->record.flags = flags;
    return true;
}

const ent* findEntity(DB_LIST_ENT* eptr) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(eptr);
    // Points into the node itself, so it shows later changes such as those of setEntityFlags and
    // must not be used once the entity is removed.
    return node == nullptr ? nullptr : &node->record;
}

size_t entityCount() {
    HostLock host;
    return host->area<EntityDatabase>().size();
}

}  // namespace mastercam::control
