/*
 * Turns the model points of a chain into tool-plane lines for one regeneration. The constructor
 * copies the tool plane once and addPoint maps each point through that copy, so later changes to
 * the operation's plane are not seen.
 */
#include "qor/regeneration/ChainListener.h"

#include <algorithm>

#include "base/Exception.h"
#include "qor/regeneration/Regenerate.h"

ChainListener::ChainListener(Regenerate* owner, double tolerance)
    : regeneration(owner), tolerance(tolerance), toleranceSquared(tolerance * tolerance) {
    if (owner == nullptr) {
        throwException(NullPointerException());
    }
    const OperationSnapshot snapshot = owner->getOperationSnapshot();
    viewNumber = snapshot.toolPlaneViewNumber;
    planeNumber = snapshot.toolPlaneNumber;
    std::copy(std::begin(snapshot.toolPlaneMatrix.m), std::end(snapshot.toolPlaneMatrix.m), planeMatrix);
    negatedOrigin =
        Vector3D(-snapshot.toolPlaneOrigin.x, -snapshot.toolPlaneOrigin.y, -snapshot.toolPlaneOrigin.z);
}

void ChainListener::addPoint(const Vector3D& point) {
    const double dx = point.x + negatedOrigin.x;
    const double dy = point.y + negatedOrigin.y;
    const double dz = point.z + negatedOrigin.z;
    const Vector2D planar(planeMatrix[0] * dx + planeMatrix[1] * dy + planeMatrix[2] * dz,
                          planeMatrix[3] * dx + planeMatrix[4] * dy + planeMatrix[5] * dz);
    const double z = planeMatrix[6] * dx + planeMatrix[7] * dy + planeMatrix[8] * dz;
    // The maximum starts from 0, so points that all lie below the plane, say at -5, leave it at 0.
    maximumZ = std::max(maximumZ, z);
    points.push_back(point);
    // The first point only sets the start, so three points give two lines. The flag must be
    // cleared before another chain begins, or a line would join the two.
    if (previousPointValid) {
        Boundary2D::Entity line = Boundary2D::getLine(previousPoint, planar);
        line.flag = 1;
        contour.add(line);
    }
    previousPointValid = true;
    previousPoint = planar;
}
