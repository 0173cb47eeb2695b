// The kernel's auxiliary computations, which answer geometry rather than a
// toolpath to machine: the silhouette of the part (36), the offset of one
// boundary (8), the passing of a contour through the Tilting state (27) and
// fillet surfaces (28), which answer triangles.

#include <cmath>

#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Fillets.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/Silhouette.h"

namespace xqk {

namespace {

constexpr int kOffsetInward = 1;
constexpr std::initializer_list<int> kTiltCurves = {XQ_INPUT_CONTOUR_TYPE_TILT_CURVE};
constexpr std::initializer_list<int> kEveryContourType = {
    XQ_INPUT_CONTOUR_TYPE_CURVE, XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY,
    XQ_INPUT_CONTOUR_TYPE_STOCK_BOUNDARY, XQ_INPUT_CONTOUR_TYPE_CONTACT_BOUNDARY,
    XQ_INPUT_CONTOUR_TYPE_TILT_CURVE};

// One closed pass per ring at height z: a move to its first point, then round.
cam::Toolpath ringPasses(const std::vector<cam::Ring>& rings, double z, double tolerance) {
    cam::Toolpath passes;
    for (const cam::Ring& ring : rings) {
        if (ring.size() < 3) {
            continue;
        }
        cam::Pass pass{cam::kCutting, {{cam::kLine, Vector3D(ring.front().x, ring.front().y, z), {}}}};
        std::vector<cam::Move> round = cam::ringToMoves(ring, 0, z, tolerance);
        pass.moves.insert(pass.moves.end(), round.begin(), round.end());
        passes.push_back(std::move(pass));
    }
    return passes;
}

// The union of the part's triangles seen from above, closed over gaps
// narrower than the tool (37), as line passes in the part's XY plane.
class Silhouette final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
    }
    bool usesCutter() const override { return false; }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const Surface* part = job.findSurface(XQ_INPUT_SURFACE_TYPE_ORIGINAL);
        if (!part) {
            throw KernelError("No readable part surface was loaded");
        }
        std::vector<cam::Triangle> triangles = trianglesOf(part);
        std::vector<cam::Ring> rings;
        try {
            rings = cam::silhouette(triangles, job.parameters.tolerance,
                                    std::max(job.store.real(param::kMinCavityRadius, 0), 0.0));
        } catch (const std::logic_error& e) {
            throw KernelError(e.what());
        }
        run.progress(1);
        cam::Toolpath passes;
        for (const cam::Ring& ring : rings) {
            cam::Pass pass{cam::kCutting, {}};
            for (size_t k = 0; k <= ring.size(); ++k) {
                const Vector2D& q = ring[k % ring.size()];
                pass.moves.push_back({cam::kLine, Vector3D(q.x, q.y, 0), {}});
            }
            passes.push_back(std::move(pass));
        }
        return passes;
    }
};

// The input boundary offset by the cutter radius (1): outward, or inward when
// the offset direction (21) is 1. Several contours are taken as one region
// (even-odd, holes inside outer rings); the result keeps the turning sense of
// the first contour.
class BoundaryOffset final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requireContours(job, kEveryContourType, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        std::vector<cam::Ring> rings;
        double z = 0;
        double turning = 0;
        for (const auto& points : contourPoints(job, kEveryContourType, p.tolerance / 4)) {
            if (points.size() < 4 || (points.front() - points.back()).getLength() > p.tolerance) {
                throw KernelError("The boundary to offset is not closed");
            }
            cam::Ring ring;
            for (size_t k = 0; k + 1 < points.size(); ++k) {
                ring.emplace_back(points[k].x, points[k].y);
            }
            if (rings.empty()) {
                z = points.front().z;
                turning = cam::ringArea(ring);
            }
            rings.push_back(std::move(ring));
        }
        double distance = p.offsetDirection == kOffsetInward ? -p.cutterRadius : p.cutterRadius;
        std::vector<cam::Ring> result;
        try {
            result = cam::Offsetting(p.tolerance).offset(rings, distance);
        } catch (const std::logic_error& e) {
            throw KernelError(e.what());
        }
        if (turning < 0) {
            for (cam::Ring& ring : result) {
                std::reverse(ring.begin(), ring.end());
            }
        }
        run.progress(1);
        return ringPasses(result, z, p.tolerance);
    }
};

// The tilt curves (type 5, else every contour) as 5-axis lines along the
// tool axis (0, 0, 1), set while the operation stands in the Tilting state.
class Tilt final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requireContours(job, kEveryContourType, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        bool tiltCurves = !job.contoursOf(XQ_INPUT_CONTOUR_TYPE_TILT_CURVE).empty();
        cam::Toolpath passes;
        for (const auto& points :
             contourPoints(job, tiltCurves ? kTiltCurves : kEveryContourType, job.parameters.tolerance / 2)) {
            cam::Pass pass{cam::kCutting, {}};
            for (const Vector3D& q : points) {
                pass.moves.push_back({cam::kLine, q, {}});
            }
            passes.push_back(std::move(pass));
        }
        run.progress(1);
        return passes;
    }

    bool tilts(const StrategyJob&) const override { return true; }

    void tilt(const StrategyJob&, StrategyRun& run, cam::Toolpath& passes) override {
        for (cam::Pass& pass : passes) {
            for (cam::Move& m : pass.moves) {
                m.type = cam::kLine5DAxis;
                m.centre = Vector3D(0, 0, 1);
            }
        }
        run.progress(1);
    }
};

// Fillet surfaces between the part and the check surfaces for a ball of the
// cutter's radius (1) at the tolerance, as output triangles; no passes.
class Fillets final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        cam::MeshIndex mesh(trianglesOf(job));
        std::vector<cam::Triangle> fillets;
        try {
            fillets = cam::filletSurfaces(mesh, p.cutterRadius, p.tolerance,
                                          [&run] { return run.stopRequested(); });
        } catch (const std::invalid_argument& e) {
            throw KernelError(e.what());
        }
        run.throwIfStopped();
        triangles_.clear();
        triangles_.reserve(fillets.size() * 3);
        for (const cam::Triangle& t : fillets) {
            triangles_.insert(triangles_.end(), {t.a, t.b, t.c});
        }
        run.progress(1);
        return {};
    }

    Mesh outputTriangles() const override { return triangles_; }

private:
    Mesh triangles_;
};

template <class T>
std::unique_ptr<Strategy> make() {
    return std::make_unique<T>();
}

const bool registered = registerStrategy(36, make<Silhouette>) && registerStrategy(8, make<BoundaryOffset>) &&
                        registerStrategy(27, make<Tilt>) && registerStrategy(28, make<Fillets>);

}  // namespace

}  // namespace xqk
