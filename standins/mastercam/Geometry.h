#pragma once
// The host's curve geometry: views (the planes arcs are drawn in), curve
// evaluation and lengths.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// A view number as the geometry calls take it.
struct ViewNo {
    int16_t view;
    explicit ViewNo(int16_t number) : view(number) {}
};

// 1 and the view's matrix (rows in order) when the host defines the view;
// 0 otherwise, `m` untouched. Views 1 to 8 are built in.
MCHOST_API int get_view_matrix(int view, double m[9]);

// Looks for a defined view whose matrix equals `m` (rows in order) within
// 1e-6 per entry, lowest number first: sets `*view` to it and `*found` to
// true. When none does and `allowCreate` is set, defines a new view one above
// the highest number with the matrix and answers that; otherwise `*found` is
// false and `*view` 0. Null arguments find nothing.
MCHOST_API void find_view_m(const double m[9], int* view, bool allowCreate, bool* found);

// A point in the coordinates of a view turned into world coordinates
// (transposed matrix times the point, plus the view's origin); a view the host
// lacks leaves the point as it is. `in` and `out` may be the same array.
MCHOST_API void view_to_world(const double in[3], ViewNo view, double out[3]);

// The length of a curve and the length of its parameter range.
struct ent_length {
    double length;
    double parameter_length;
};
// Zero for a point or any kind that is not a curve.
MCHOST_API ent_length length_ent(const ent* entity);

// The point of a curve at parameter t: lines and arcs run over [0, 1], splines
// and NURBS over their own range; t is clamped into the range. `derivative`
// 0 is the only one offered. 0 when evaluated, -1 for another kind, a broken
// record or a derivative other than 0.
MCHOST_API int eval_curve(const ent* entity, int derivative, double t, double out[3], bool flag);

}  // namespace mastercam
