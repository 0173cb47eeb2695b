#pragma once
// A chain listener that turns the closed chains of an operation into 3D
// polylines within a chordal tolerance: lines as they are, arcs, splines and
// NURBS curves cut into chords. Open chains and points contribute nothing; a
// member of another kind stops the traversal.

#include <cstdint>
#include <list>
#include <vector>

#include "geometry/Vector3D.h"
#include "qor/mastercam/ChainManager.h"

namespace mastercam {

class Boundary3DGenerator final : public ChainManager::ChainManagerListener {
public:
    // Chords of an arc at most; so many steps make 1,000,001 segments.
    static constexpr double MAXIMUM_STEPS = 1000000;
    // Halvings of a NURBS step at most, so a degenerate curve (coinciding ends,
    // zero length) still ends: at most 4,096 chords per step.
    static constexpr int MAXIMUM_SUBDIVISION_DEPTH = 12;

    explicit Boundary3DGenerator(double tolerance);

    bool onChain(const ChainManager::Chain& chain) override;
    bool onChainEnd() override;
    bool onEntity(bool reversed, Entity& entity) override;

    const std::list<std::vector<Vector3D>>& getPolylines() const { return polylines_; }
    size_t getPolylineCount() const { return polylines_.size(); }

private:
    void appendStart(const Vector3D& point);
    void addArc(bool reversed, Entity& entity);
    void addSpline(double a, double b, Entity& entity);
    void addNurbs(double a, double b, Entity& entity);
    void subdivide(const Vector3D& p, double pt, const Vector3D& q, double qt, Entity& entity, int depth);

    double tolerance_;
    double squaredTolerance_;
    bool accepting_ = false;
    std::vector<Vector3D> points_;
    std::list<std::vector<Vector3D>> polylines_;
};

}  // namespace mastercam
