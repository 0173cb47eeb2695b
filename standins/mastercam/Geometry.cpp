/*
 * Keeps the table of views and evaluates and measures lines, arcs, splines and NURBS. A curve call
 * first goes through parameterRange, which turns away other kinds and malformed splines and NURBS,
 * so the evaluators index the record's arrays without checks of their own. Arcs alone go on
 * through view_to_world, so their points follow the view table as it stands at the time of the
 * call. The table is a host area that is saved and loaded with part files, and the public calls
 * that use it hold a HostLock while they do.
 */
#include "standins/mastercam/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/PartFile.h"

namespace mastercam {

namespace {

// The rows of `m` are the view's axes in world coordinates, which is why view_to_world multiplies
// by the transpose. `origin` is added after that turn, so it is in world coordinates too.
struct View {
    std::array<double, 9> m{};
    std::array<double, 3> origin{};
};

std::map<int, View> builtInViews() {
    const double a = 1 / std::sqrt(2.0);
    const double b = 1 / std::sqrt(6.0);
    const double c = 1 / std::sqrt(3.0);
    std::map<int, View> views;
    views[1].m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    views[2].m = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    views[3].m = {-1, 0, 0, 0, 0, 1, 0, 1, 0};
    views[4].m = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    views[5].m = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    views[6].m = {0, -1, 0, 0, 0, 1, -1, 0, 0};
    // Each row has unit length, here b*b + b*b + 4*b*b = 6/6 = 1, and the rows are perpendicular;
    // the transpose undoes the matrix only while that holds.
    views[7].m = {a, a, 0, -b, b, 2 * b, c, -c, c};
    // Turned 30 degrees about Z from the front, then tilted 20 degrees.
    const double cz = std::cos(M_PI / 6), sz = std::sin(M_PI / 6), cx = std::cos(M_PI / 9),
                 sx = std::sin(M_PI / 9);
    views[8].m = {cz, sz, 0, -sz * cx, cz * cx, sx, sz * sx, -cz * sx, cx};
    return views;
}

// The map's order matters: find_view_m relies on it to meet the lowest number first and to read
// the highest from the end.
class ViewTable final : public HostArea {
public:
    std::map<int, View> views = builtInViews();

    void save(PartFileSection& out) const override {
        std::vector<PartFileSection> items;
        for (const auto& [number, view] : views) {
            PartFileSection item(out.name(), {});
            item.put("view", number);
            item.putRecord("matrix", view.m.data(), sizeof view.m);
            item.putRecord("origin", view.origin.data(), sizeof view.origin);
            items.push_back(std::move(item));
        }
        out.putObjects("list", items);
    }

    void load(const PartFileSection& in, Host&) override {
        // A section without a list leaves the current table, normally the built-in views, in
        // place.
        if (!in.has("list")) {
            return;
        }
        // A list replaces the whole table, built-in views included, so a built-in view removed
        // before saving stays absent after loading.
        views.clear();
        for (const PartFileSection& item : in.getObjects("list")) {
            int64_t number = item.getInteger("view");
            // The range is that of the int16_t in which arcs and ViewNo carry a view. It is tested
            // on the 64-bit value, before the casts, so 4294967297 cannot narrow to view 1.
            if (number < INT16_MIN || number > INT16_MAX || views.count(static_cast<int>(number)) != 0) {
                item.fail("\"view\" is not a new view number");
            }
            View& view = views[static_cast<int>(number)];
            item.getRecord("matrix", view.m.data(), sizeof view.m);
            item.getRecord("origin", view.origin.data(), sizeof view.origin);
        }
    }
};

MCHOST_REGISTER_AREA(ViewTable, "views", 5)

double distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// At least one piece keeps the upper bound of the clamp in evalSpline from falling below 0; the
// maximum keeps the index inside `coef`.
bool validSpline(const spline_ent& s) { return s.pieces >= 1 && s.pieces <= SPLINE_MAX_PIECES; }

bool validNurbs(const nurbs_ent& n) {
    if (n.degree < 1 || n.degree > NURBS_MAX_DEGREE || n.count < n.degree + 1 || n.count > NURBS_MAX_POINTS) {
        return false;
    }
    // There are count + degree + 1 knots, so the last comparison reads knots[count + degree]. The
    // negated test also refuses NaN.
    for (int i = 0; i < n.count + n.degree; ++i) {
        if (!(n.knots[i] <= n.knots[i + 1])) {
            return false;
        }
    }
    for (int i = 0; i < n.count; ++i) {
        // Positive weights keep the divisor at the end of evalNurbs above zero.
        if (!(n.points[i][3] > 0)) {
            return false;
        }
    }
    // The curve is defined from knots[degree] to knots[count]; a range of no length is refused.
    return n.knots[n.degree] < n.knots[n.count];
}

void evalArc(const arc_ent& a, double t, double out[3]) {
    // t is the fraction of the sweep covered, and a negative sweep runs the other way. With sa =
    // 0, sw = pi, r = 2 and t = 0.5 the angle is pi/2, which puts the point 2 above the centre
    // along the view's second axis.
    double angle = a.sa + t * a.sw;
    double local[3] = {a.c[0] + a.r * std::cos(angle), a.c[1] + a.r * std::sin(angle), a.c[2]};
    view_to_world(local, ViewNo(a.view), out);
}

void evalSpline(const spline_ent& s, double t, double out[3]) {
    // Pieces share the range equally. With t0 = 0, t1 = 2 and 4 pieces, t = 1.25 gives u = 2.5:
    // piece 2, halfway along. At t = 2, u is 4, the piece is clamped to 3 and u becomes 1, the end
    // of the last piece.
    double u = s.t1 == s.t0 ? 0 : (t - s.t0) / (s.t1 - s.t0) * s.pieces;
    int piece = std::clamp(static_cast<int>(std::floor(u)), 0, s.pieces - 1);
    u -= piece;
    for (int k = 0; k < 3; ++k) {
        const auto& c = s.coef[piece];
        out[k] = c[0][k] + u * (c[1][k] + u * (c[2][k] + u * c[3][k]));
    }
}

// De Boor's algorithm on the homogeneous control points.
void evalNurbs(const nurbs_ent& n, double t, double out[3]) {
    const int p = n.degree;
    int span = p;
    // Finds the knot span holding t. Stopping at count - 1 keeps the upper end of the range in the
    // last span; one further would read a control point past the last.
    while (span < n.count - 1 && t >= n.knots[span + 1]) {
        ++span;
    }
    double d[NURBS_MAX_DEGREE + 1][4];
    for (int j = 0; j <= p; ++j) {
        const double* q = n.points[j + span - p];
        d[j][0] = q[0] * q[3];
        d[j][1] = q[1] * q[3];
        d[j][2] = q[2] * q[3];
        d[j][3] = q[3];
    }
    for (int r = 1; r <= p; ++r) {
        // Runs downwards because d[j - 1] must still hold the previous round's value when d[j] is
        // computed.
        for (int j = p; j >= r; --j) {
            double low = n.knots[j + span - p];
            double high = n.knots[j + 1 + span - r];
            // Repeated knots make an interval of no length; alpha is then 0 instead of a division
            // by zero.
            double alpha = high > low ? (t - low) / (high - low) : 0;
            for (int k = 0; k < 4; ++k) {
                d[j][k] = (1 - alpha) * d[j - 1][k] + alpha * d[j][k];
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        out[k] = d[p][k] / d[p][3];
    }
}

// Parameter range of a curve kind that has one; false for others.
bool parameterRange(const ent& e, double& low, double& high) {
    switch (e.id) {
        case L_ID:
        case A_ID:
            low = 0;
            high = 1;
            return true;
        case S_ID:
            if (!validSpline(e.sp)) {
                return false;
            }
            low = e.sp.t0;
            high = e.sp.t1;
            return true;
        case NB_ID:
            if (!validNurbs(e.nb)) {
                return false;
            }
            low = e.nb.knots[e.nb.degree];
            high = e.nb.knots[e.nb.count];
            return true;
        default:
            return false;
    }
}

}  // namespace

int get_view_matrix(int view, double m[9]) {
    HostLock host;
    const auto& views = host->area<ViewTable>().views;
    auto found = views.find(view);
    if (found == views.end() || m == nullptr) {
        return 0;
    }
    std::copy(found->second.m.begin(), found->second.m.end(), m);
    return 1;
}

void find_view_m(const double m[9], int* view, bool allowCreate, bool* found) {
    HostLock host;
    host->logCall("find_view_m " + std::to_string(allowCreate ? 1 : 0));
    if (m == nullptr || view == nullptr || found == nullptr) {
        return;
    }
    auto& views = host->area<ViewTable>().views;
    for (const auto& [number, defined] : views) {
        bool same = true;
        for (size_t i = 0; i < 9 && same; ++i) {
            // Only the matrix is compared; views that differ just in their origin count as the
            // same, and the lowest number wins.
            same = std::fabs(defined.m[i] - m[i]) <= 1e-6;
        }
        if (same) {
            *view = number;
            *found = true;
            return;
        }
    }
    *view = 0;
    *found = false;
    // Gaps are not filled: with views 1, 2 and 12 defined the next is 13. Once 32767 is taken,
    // nothing more is created.
    int next = views.empty() ? 1 : views.rbegin()->first + 1;
    if (allowCreate && next <= INT16_MAX) {
        // The new view's origin stays at zero, since the caller gives only a matrix.
        View& created = views[next];
        std::copy(m, m + 9, created.m.begin());
        *view = next;
        *found = true;
    }
}

void view_to_world(const double in[3], ViewNo view, double out[3]) {
    HostLock host;
    const auto& views = host->area<ViewTable>().views;
    auto found = views.find(view.view);
    // A copy, since `out` may be `in`: writing out[0] would otherwise spoil the input for the
    // other two coordinates.
    double p[3] = {in[0], in[1], in[2]};
    if (found == views.end()) {
        std::copy(p, p + 3, out);
        return;
    }
    const auto& m = found->second.m;
    for (int k = 0; k < 3; ++k) {
        // In built-in view 2, the point (1, 2, 3) becomes (1, -3, 2).
        out[k] =
            m[k] * p[0] + m[3 + k] * p[1] + m[6 + k] * p[2] + found->second.origin[static_cast<size_t>(k)];
    }
}

int eval_curve(const ent* entity, int derivative, double t, double out[3], bool) {
    double low = 0;
    double high = 0;
    if (entity == nullptr || out == nullptr || derivative != 0 || !parameterRange(*entity, low, high) ||
        !std::isfinite(t)) {
        return -1;
    }
    // A spline's t0 may lie above its t1, and std::clamp needs its bounds in order.
    t = std::clamp(t, std::min(low, high), std::max(low, high));
    switch (entity->id) {
        case L_ID:
            for (int k = 0; k < 3; ++k) {
                out[k] = entity->ln.e1[k] + t * (entity->ln.e2[k] - entity->ln.e1[k]);
            }
            return 0;
        case A_ID:
            evalArc(entity->ar, t, out);
            return 0;
        case S_ID:
            evalSpline(entity->sp, t, out);
            return 0;
        // Only NB_ID can arrive here, as parameterRange has refused the kinds not listed.
        default:
            evalNurbs(entity->nb, t, out);
            return 0;
    }
}

ent_length length_ent(const ent* entity) {
    ent_length result{0, 0};
    double low = 0;
    double high = 0;
    if (entity == nullptr || !parameterRange(*entity, low, high)) {
        return result;
    }
    result.parameter_length = std::fabs(high - low);
    if (entity->id == L_ID) {
        result.length = distance(entity->ln.e1, entity->ln.e2);
    } else if (entity->id == A_ID) {
        result.length = std::fabs(entity->ar.sw) * entity->ar.r;
    } else {
        // Chords of a fine sampling: 64 per piece or knot span.
        int samples = 64 * (entity->id == S_ID ? entity->sp.pieces : entity->nb.count);
        double previous[3];
        eval_curve(entity, 0, low, previous, false);
        // A spline of 2 pieces is measured by 128 chords. Chords cut corners, so a curved stretch
        // comes out slightly short.
        for (int i = 1; i <= samples; ++i) {
            double point[3];
            eval_curve(entity, 0, low + (high - low) * i / samples, point, false);
            result.length += distance(previous, point);
            std::copy(point, point + 3, previous);
        }
    }
    return result;
}

namespace control {

void setView(int16_t view, const std::array<double, 9>& matrix, const std::array<double, 3>& origin) {
    HostLock host;
    host->area<ViewTable>().views[view] = View{matrix, origin};
}

// Arcs that name the removed view are from then on evaluated with their view coordinates taken as
// world coordinates.
void removeView(int16_t view) {
    HostLock host;
    host->area<ViewTable>().views.erase(view);
}

}  // namespace control

}  // namespace mastercam
