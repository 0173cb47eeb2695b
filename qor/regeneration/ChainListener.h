#pragma once
// Receives the entities of an operation's chains and builds tool-plane
// contours and point sequences from them for one regeneration. Host main
// thread only.

#include <cstdint>
#include <vector>

#include "geometry/Boundary2D.h"
#include "geometry/Vector2D.h"
#include "geometry/Vector3D.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/regeneration/ChainCollections.h"

class Regenerate;

class ChainListener : public mastercam::ChainManager::ChainManagerListener {
public:
    // Takes the tool plane from the regeneration's snapshot; throws
    // NullPointerException without a regeneration.
    ChainListener(Regenerate* regeneration, double tolerance);

    // Appends a model point to the chain being built: its tool-plane X and Y
    // extend the contour by a line from the previous point, its tool-plane Z
    // raises maximumZ, and the model point joins `points`.
    void addPoint(const Vector3D& point);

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
    bool reservedSwitch = false;
    // The largest tool-plane Z of the points so far; 0 at the start.
    double maximumZ = 0;
    int32_t chainType = 1;
    bool chainClosed = false;
    Boundary2D contour;
    bool previousPointValid = false;
    ChainCollections collections;
    // The model points of the current chain, in order.
    std::vector<Vector3D> points;
};
