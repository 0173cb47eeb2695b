/*
 * Sorts an operation's chains into collections while a chain manager walks them. The start of a
 * chain resets the state and decides whether the chain counts, its entities add geometry, and its
 * end files the result by chain type. Two forms grow side by side: a flat contour in tool plane
 * coordinates and a list of 3D points as they came. Curve chains hand over the points and boundary
 * chains the contour, while single points and synchronization lines go straight into their
 * collections.
 */
#include "qor/regeneration/preparation/ChainListener.h"

#include <algorithm>
#include <cmath>

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "geometry/Math.h"
#include "qor/mastercam/Boundary3DGenerator.h"
#include "qor/mastercam/Entity.h"
#include "qor/regeneration/Regenerate.h"

using mastercam::ChainManager;
using mastercam::Entity;

namespace {

constexpr Message IGNORING_OPEN_CHAIN("Ignoring non-closed boundary %1 (#%2).");
constexpr Message IGNORING_SYNCHRONIZATION_POINT("Ignoring point as synchronization segment.");
constexpr Message UNSUPPORTED_ENTITY("Boundary consists of one or more unsupported boundary entities.");

// Chain types by role letter.
constexpr int32_t ENTRY_POINTS = 1;
constexpr int32_t STOCK = 2;
constexpr int32_t CENTER_POINTS = 3;
constexpr int32_t SYNCHRONIZATION_POINTS = 4;
constexpr int32_t SYNCHRONIZATION_LINES = 5;
constexpr int32_t CONTACT = 7;
constexpr int32_t DRIVE_CURVE = 8;
constexpr int32_t TOP_GUIDE_CURVE = 9;
constexpr int32_t BOTTOM_GUIDE_CURVE = 10;
constexpr int32_t TILT_CURVE = 11;
constexpr int32_t Z_LEVELS = 12;

// Relies on the four curve types having consecutive values, 8 to 11.
bool isCurveChain(int32_t type) { return type >= DRIVE_CURVE && type <= TILT_CURVE; }

// A zero, negative or NaN tolerance would make the chord steps NaN or zero
// and the refinement endless; below the geometric epsilon nothing is gained.
double usableTolerance(double tolerance) {
    // A comparison with NaN is false, so NaN takes the epsilon branch just as zero and negative
    // values do.
    return tolerance >= Math::getEpsilon() ? tolerance : Math::getEpsilon();
}

}  // namespace

// Inside the initializers the name tolerance means the raw parameter, not the member, so the
// square has to apply the lower limit again.
ChainListener::ChainListener(Regenerate* owner, double tolerance)
    : regeneration(owner),
      tolerance(usableTolerance(tolerance)),
      toleranceSquared(usableTolerance(tolerance) * usableTolerance(tolerance)) {
    if (owner == nullptr) {
        throwException(NullPointerException());
    }
    // The tool plane is read once here; a later change to the operation does not reach this
    // listener.
    const OperationSnapshot snapshot = owner->getOperationSnapshot();
    viewNumber = snapshot.toolPlaneViewNumber;
    planeNumber = snapshot.toolPlaneNumber;
    std::copy(std::begin(snapshot.toolPlaneMatrix.m), std::end(snapshot.toolPlaneMatrix.m), planeMatrix);
    negatedOrigin =
        Vector3D(-snapshot.toolPlaneOrigin.x, -snapshot.toolPlaneOrigin.y, -snapshot.toolPlaneOrigin.z);
}

// Moves the point to the plane's origin, then applies the matrix row by row. With origin (10, 0,
// 5) and an identity matrix, (12, 3, 5) becomes (2, 3, 0).
Vector3D ChainListener::getMappedPoint(const Vector3D& point) const {
    const double dx = point.x + negatedOrigin.x;
    const double dy = point.y + negatedOrigin.y;
    const double dz = point.z + negatedOrigin.z;
    return Vector3D(planeMatrix[0] * dx + planeMatrix[1] * dy + planeMatrix[2] * dz,
                    planeMatrix[3] * dx + planeMatrix[4] * dy + planeMatrix[5] * dz,
                    planeMatrix[6] * dx + planeMatrix[7] * dy + planeMatrix[8] * dz);
}

// The contour receives the mapped XY position, the point list the unmapped point. The first point
// after a reset only sets the start, so three points give two lines.
void ChainListener::addPoint(const Vector3D& point) {
    const Vector3D mapped = getMappedPoint(point);
    const Vector2D planar(mapped.x, mapped.y);
    maximumZ = std::max(maximumZ, mapped.z);
    points.push_back(point);
    if (previousPointValid) {
        Boundary2D::Entity line = Boundary2D::getLine(previousPoint, planar);
        line.flag = 1;
        contour.add(line);
    }
    previousPointValid = true;
    previousPoint = planar;
}

// Clears only what grows with the geometry. The height, the entity end points and the chain's type
// are set anew when the next chain starts.
void ChainListener::resetChain() {
    contour.clear();
    points.clear();
    previousPointValid = false;
}

bool ChainListener::onChain(const ChainManager::Chain& chain) {
    // A group leaves the state of the previous chain untouched.
    if (chain.group) {
        return true;
    }
    resetChain();
    // Each drive curve keeps the end points of its own entities only.
    endPoints.clear();
    maximumZ = NO_DEPTH;
    chainType = chain.getType();
    chainClosed = chain.closed;
    // Open chains are accepted only for synchronization lines, drive curves and guide curves. An
    // open boundary or tilt curve is dropped with a warning, and the answer stays true so that the
    // remaining chains are still read.
    acceptingChain = chain.point || chain.closed || chainType == SYNCHRONIZATION_LINES ||
                     chainType == DRIVE_CURVE || chainType == TOP_GUIDE_CURVE ||
                     chainType == BOTTOM_GUIDE_CURVE;
    if (!acceptingChain) {
        regeneration->addWarningMessage(formatMessage(IGNORING_OPEN_CHAIN, chain.name, chain.number));
    }
    return true;
}

bool ChainListener::onEntity(bool reversed, Entity& entity) {
    if (!acceptingChain) {
        return true;
    }
    const Entity::Type type = entity.getType();
    if (type == Entity::POINT) {
        return takePoint(entity.getPoint());
    }
    // An unsupported entity is the one case in which this listener answers false.
    if (type != Entity::LINE && type != Entity::ARC && type != Entity::SPLINE && type != Entity::NURBS) {
        regeneration->addErrorMessage(getMessageText(UNSUPPORTED_ENTITY));
        return false;
    }
    // Handled ahead of the shapes below, because a synchronization segment keeps only the two ends
    // of its entity, whatever runs between them.
    if (chainType == SYNCHRONIZATION_LINES) {
        Vector3D start;
        Vector3D end;
        if (type == Entity::LINE || type == Entity::ARC) {
            start = entity.getStartPoint();
            end = entity.getEndPoint();
        } else {
            // For splines and NURBS curves the ends are evaluated at the limits of the parameter
            // range.
            start = entity.getPosition(entity.getStartParameter());
            end = entity.getPosition(entity.getEndParameter());
        }
        if (reversed) {
            std::swap(start, end);
        }
        collections.swarfSynchronizationSegments.emplace_back(getMappedPoint(start), getMappedPoint(end));
        return true;
    }
    if (type == Entity::LINE) {
        Vector3D start = entity.getStartPoint();
        Vector3D end = entity.getEndPoint();
        return reversed ? takeLine(end, start) : takeLine(start, end);
    }
    return type == Entity::ARC ? takeArc(reversed, entity) : takeCurve(reversed, entity);
}

// The same chain type can mean different things for points and for curves: a point in a chain of
// type 2 becomes a predrill position, while lines in such a chain become a stock boundary at the
// chain's end.
bool ChainListener::takePoint(const Vector3D& position) {
    if (chainType == SYNCHRONIZATION_LINES) {
        regeneration->addWarningMessage(getMessageText(IGNORING_SYNCHRONIZATION_POINT));
        return true;
    }
    // This switch holds back every kind of point below, not only entry points.
    if (!acceptEntryPoints) {
        return true;
    }
    const Vector3D mapped = getMappedPoint(position);
    switch (chainType) {
        case ENTRY_POINTS:
            collections.entryPoints.push_back(mapped);
            break;
        case STOCK:
            collections.predrillPositions.push_back(mapped);
            break;
        case CENTER_POINTS:
            collections.centerPoints.push_back(mapped);
            break;
        case SYNCHRONIZATION_POINTS:
            collections.synchronizationPoints.push_back(mapped);
            break;
        case Z_LEVELS:
            // Only the height above the tool plane matters here; the position in the plane is
            // dropped.
            collections.fixedZLevels.push_back(mapped.z);
            break;
        default:
            break;
    }
    return true;
}

bool ChainListener::takeLine(const Vector3D& start, const Vector3D& end) {
    // A start on the previous end would only add a line of no length.
    const Vector3D mappedStart = getMappedPoint(start);
    // Lines (0,0) to (5,0) and (5,0) to (5,5) thus give three points, not four. If the start lies
    // elsewhere, adding it also draws a line across the gap.
    if (!previousPointValid || previousPoint != Vector2D(mappedStart.x, mappedStart.y)) {
        addPoint(start);
    }
    addPoint(end);
    endCurveEntity();
    return true;
}

bool ChainListener::takeArc(bool reversed, Entity& entity) {
    Vector3D start = entity.getStartPoint();
    Vector3D end = entity.getEndPoint();
    if (reversed) {
        std::swap(start, end);
    }
    // Swapping the ends reverses the travel, so the sweep must change sign too or the arc would
    // bulge to the other side: 1.5 becomes -1.5, and the last argument of getArc becomes true.
    const double sweep = reversed ? -entity.getSweep() : entity.getSweep();
    const Vector3D mappedStart = getMappedPoint(start);
    const Vector3D mappedEnd = getMappedPoint(end);
    // An arc survives as an arc only if it lies in the tool plane's view; in any other view it is
    // broken into chords.
    if (allowArcs && entity.getView() == viewNumber) {
        maximumZ = std::max({maximumZ, mappedStart.z, mappedEnd.z});
        const Vector3D center = getMappedPoint(entity.getCenter());
        Boundary2D::Entity arc =
            Boundary2D::getArc(Vector2D(mappedStart.x, mappedStart.y), Vector2D(mappedEnd.x, mappedEnd.y),
                               Vector2D(center.x, center.y), sweep < 0);
        arc.flag = 1;
        contour.add(arc);
        // The arc does not pass through addPoint, so the height above and the previous point here
        // are updated by hand. Without this the next line would connect from the wrong place.
        previousPoint = Vector2D(mappedEnd.x, mappedEnd.y);
        previousPointValid = true;
        return true;
    }
    return takeCurve(reversed, entity);
}

bool ChainListener::takeCurve(bool reversed, Entity& entity) {
    // Arcs, splines and NURBS curves as chords within the tolerance.
    mastercam::Boundary3DGenerator chords(tolerance);
    // The generator is driven by hand through one complete chain that holds just this entity, so
    // at most its first polyline is of interest.
    ChainManager::Chain whole;
    whole.closed = true;
    chords.onChain(whole);
    chords.onEntity(reversed, entity);
    chords.onChainEnd();
    if (chords.getPolylines().empty()) {
        return true;
    }
    const std::vector<Vector3D>& polyline = chords.getPolylines().front();
    const Vector3D first = getMappedPoint(polyline.front());
    // When the curve starts exactly at the previous end, its first point is skipped: a joined
    // polyline of five points adds four.
    const bool joined = previousPointValid && previousPoint == Vector2D(first.x, first.y);
    for (size_t i = joined ? 1 : 0; i < polyline.size(); ++i) {
        addPoint(polyline[i]);
    }
    if (!points.empty()) {
        endCurveEntity();
    }
    return true;
}

bool ChainListener::onChainEnd() {
    if (!acceptingChain) {
        resetChain();
        return true;
    }
    if (isCurveChain(chainType)) {
        if (!points.empty()) {
            std::vector<Vector3D> curve = std::move(points);
            // Closes the curve by repeating its first point, unless the last one already equals
            // it, as in a square whose fourth line returns to the start.
            if (chainClosed && curve.front() != curve.back()) {
                curve.push_back(curve.front());
            }
            switch (chainType) {
                case TOP_GUIDE_CURVE:
                    collections.topGuideCurves.push_back(std::move(curve));
                    break;
                case BOTTOM_GUIDE_CURVE:
                    collections.bottomGuideCurves.push_back(std::move(curve));
                    break;
                case TILT_CURVE:
                    collections.tiltCurves.push_back(std::move(curve));
                    break;
                default:
                    collections.driveCurves.push_back(std::move(curve));
                    collections.driveCurveEnds.push_back(std::move(endPoints));
                    // A moved-from vector has no specified content, so it is emptied explicitly.
                    endPoints.clear();
                    break;
            }
        }
    } else if (!contour.entities.empty()) {
        if (chainClosed && !contour.isClosed(Math::getEpsilon())) {
            contour.close();
        }
        // The contour itself is flat; its depth is the greatest height above the tool plane that
        // the chain reached.
        contour.depth = maximumZ;
        if (chainType == STOCK) {
            collections.stockBoundaries.push_back(contour);
        } else if (chainType == CONTACT) {
            collections.contactBoundaries.push_back(contour);
        } else {
            // Every type that is not a curve, stock or contact chain ends up here.
            collections.machiningBoundaries.push_back(contour);
        }
    }
    resetChain();
    return true;
}

// Matches curves by their order of collection and drops the surplus: three bottom and two top
// curves give B0, T0, B1, T1. Bottom curves therefore sit at even indices and top curves at odd
// ones. The pairs are copies, so the single lists stay complete.
std::vector<std::vector<Vector3D>> ChainListener::pairGuideCurves(const ChainCollections& collections) {
    std::vector<std::vector<Vector3D>> pairs;
    const size_t count = std::min(collections.bottomGuideCurves.size(), collections.topGuideCurves.size());
    for (size_t i = 0; i < count; ++i) {
        pairs.push_back(collections.bottomGuideCurves[i]);
        pairs.push_back(collections.topGuideCurves[i]);
    }
    return pairs;
}
