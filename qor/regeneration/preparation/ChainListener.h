#pragma once
// Receives the entities of an operation's chains and builds tool-plane
// contours and point sequences from them for one regeneration. Host main
// thread only.
//
// Chain types (the role letters M S C U T H O R A B I Z give 1 to 12) decide
// where a chain goes: points of types 1 to 4 become entry, predrill, centre
// and synchronisation points, points of type 12 fixed Z levels; type 5 gives
// synchronisation segments; types 8 to 11 give 3D curves (drive, top and
// bottom guide, tilt); every other type a 2D contour (2 stock, 7 contact, the
// rest machining boundaries).

#include <cstdint>
#include <vector>

#include "geometry/Boundary2D.h"
#include "geometry/Vector2D.h"
#include "geometry/Vector3D.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/regeneration/preparation/ChainCollections.h"

class Regenerate;

class ChainListener : public mastercam::ChainManager::ChainManagerListener {
public:
    // The depth a chain starts with, below any real height.
    static constexpr double NO_DEPTH = -1e19;

    // Takes the tool plane from the regeneration's snapshot; a tolerance below
    // the geometric epsilon (or NaN) is raised to it. Throws
    // NullPointerException without a regeneration.
    ChainListener(Regenerate* regeneration, double tolerance);

    // Starts a chain: an open chain that is no point chain and no curve or
    // synchronisation chain (types 5, 8, 9, 10) is ignored with a warning; a
    // group record is ignored silently. Always true.
    bool onChain(const mastercam::ChainManager::Chain& chain) override;
    // Files the finished chain by its type. Always true.
    bool onChainEnd() override;
    // Points, lines, arcs, splines and NURBS curves of an accepted chain; any
    // other entity is an error that stops the traversal (false).
    bool onEntity(bool reversed, mastercam::Entity& entity) override;

    // Appends a model point to the chain being built: its tool-plane X and Y
    // extend the contour by a line from the previous point, its tool-plane Z
    // raises maximumZ, and the model point joins `points`.
    void addPoint(const Vector3D& point);
    // The point in tool-plane coordinates.
    Vector3D getMappedPoint(const Vector3D& point) const;

    // Bottom and top guide curves alternately, pair by pair in traversal
    // order; curves beyond the shorter list are left out.
    std::vector<std::vector<Vector3D>> getGuideCurvePairs() const { return pairGuideCurves(collections); }
    static std::vector<std::vector<Vector3D>> pairGuideCurves(const ChainCollections& collections);

    Regenerate* const regeneration;
    const double tolerance;
    const double toleranceSquared;
    int32_t viewNumber = 0;
    int32_t planeNumber = 0;
    double planeMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
    Vector3D negatedOrigin;
    Vector2D previousPoint;
    bool allowArcs = false;
    bool acceptEntryPoints = false;
    bool acceptingChain = false;
    // The largest tool-plane Z of the current chain's points.
    double maximumZ = 0;
    int32_t chainType = 1;
    bool chainClosed = false;
    Boundary2D contour;
    bool previousPointValid = false;
    ChainCollections collections;
    // The model points of the current chain, in order.
    std::vector<Vector3D> points;
    // The model end point of every line and curve of the current chain.
    std::vector<Vector3D> endPoints;

private:
    bool takePoint(const Vector3D& position);
    bool takeLine(const Vector3D& start, const Vector3D& end);
    bool takeArc(bool reversed, mastercam::Entity& entity);
    bool takeCurve(bool reversed, mastercam::Entity& entity);
    void endCurveEntity() { endPoints.push_back(points.back()); }
    void resetChain();
};
