// The chains of an operation into the regeneration's contours and point
// lists, and the cleaning of contours for the kernel.

#include "qor/regeneration/preparation/ChainExtraction.h"

#include <cmath>

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Process.h"
#include "geometry/Boundary2D.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/ParameterID.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ChainListener.h"

namespace {

constexpr Message CHAINS_UNREADABLE(
    "Failed to read the chains of the operation: a chain names geometry or an operation that no longer "
    "exists. Select the operation's chains again.");
constexpr Message UNMATCHED_BOTTOM("There is an unmatched bottom guide-curve. Select a top guide-curve.");
constexpr Message UNMATCHED_BOTTOMS(
    "There are %1 unmatched bottom guide curves. Select missing top guide-curves.");
constexpr Message UNMATCHED_TOP("There is an unmatched top guide-curve. Select a bottom guide-curve.");
constexpr Message UNMATCHED_TOPS(
    "There are %1 unmatched top guide curves. Select missing bottom guide-curves.");

void scale(std::vector<Vector3D>& points, double factor) {
    for (Vector3D& point : points) {
        point = point * factor;
    }
}

void scale(std::vector<std::vector<Vector3D>>& curves, double factor) {
    for (std::vector<Vector3D>& curve : curves) {
        scale(curve, factor);
    }
}

// Every list of the collections has to be covered here; one left out would stay in the unit of the
// chains while the rest are in millimetres. The guide curve pairs are copies of the single curves
// and therefore need scaling of their own.
void scaleToMillimetres(ChainCollections& c, double factor) {
    if (factor == 1.0) {
        return;
    }
    for (std::vector<Boundary2D>* list : {&c.machiningBoundaries, &c.contactBoundaries, &c.stockBoundaries}) {
        for (Boundary2D& contour : *list) {
            contour.scale(factor);
        }
    }
    for (std::vector<Vector3D>* list :
         {&c.entryPoints, &c.predrillPositions, &c.centerPoints, &c.synchronizationPoints}) {
        scale(*list, factor);
    }
    for (double& level : c.fixedZLevels) {
        level *= factor;
    }
    for (auto* curves : {&c.driveCurves, &c.driveCurveEnds, &c.topGuideCurves, &c.bottomGuideCurves,
                         &c.tiltCurves, &c.guideCurvePairs}) {
        scale(*curves, factor);
    }
    for (auto& [start, end] : c.swarfSynchronizationSegments) {
        start = start * factor;
        end = end * factor;
    }
}

// A line that follows a line and meets `keep`: the last result line takes the
// new line's end instead.
template <typename Merge>
Boundary2D mergeLines(const Boundary2D& contour, bool dropEmpty, Merge merge) {
    Boundary2D result;
    for (const Boundary2D::Entity& entity : contour.entities) {
        if (dropEmpty && entity.start == entity.end) {
            continue;
        }
        // The type test also keeps a line that follows an arc from being compared with that arc.
        if (result.entities.empty() || entity.isArc() || result.entities.back().type != entity.type) {
            result.add(entity);
            continue;
        }
        // The comparison uses the last line of the result, not of the input, so one line can
        // absorb a whole run of followers.
        Boundary2D::Entity& last = result.entities.back();
        if (merge(last, entity)) {
            // Only the end moves: the merged line keeps its start and its other fields, and still
            // meets the entity that follows.
            last.end = entity.end;
        } else {
            result.add(entity);
        }
    }
    return result;
}

}  // namespace

// Needs an operation id other than 0 and a strategy among the parameters. The order matters:
// collect the chains, pair the guide curves, then scale everything once, pairs included.
void Regenerate::extractChains(double tolerance) {
    traceLog(TRACE_REGENERATION | TRACE_OPEN, "Regenerate::extractChains(double tolerance)\n");
    ProcessAffinityScope oneProcessor(false);
    if (operationId == 0) {
        throwException(RuntimeException());
    }
    // The listener applies the tolerance while the coordinates are still unscaled, so it counts in
    // the unit of the chains.
    ChainListener listener(this, tolerance);
    const int strategy = parameters.get<int>(Parameters::STRATEGY);
    // Only these two strategies receive real arcs; for the others the listener breaks arcs into
    // chords.
    listener.allowArcs = strategy == Strategy::CONTOUR_2D || strategy == Strategy::POCKET_2D;
    listener.acceptEntryPoints = true;
    mastercam::ChainManager chains(operationId);
    // A failed traversal returns before the collections are assigned, so those of an earlier run
    // stay in place.
    if (!chains.traverse(&listener)) {
        // The run fails with its reason, not with an exception nobody can read.
        addErrorMessage(getMessageText(CHAINS_UNREADABLE));
        traceLog(TRACE_REGENERATION | TRACE_CLOSE, "Regenerate::extractChains() - End\n");
        return;
    }
    preparation.collections.guideCurvePairs.clear();
    preparation.collections = std::move(listener.collections);

    const size_t bottom = preparation.collections.bottomGuideCurves.size();
    const size_t top = preparation.collections.topGuideCurves.size();
    // The sizes are unsigned, so the smaller is always taken from the larger. Three bottom curves
    // and one top curve warn about 2 unmatched curves and still give one pair.
    if (bottom > top) {
        addWarningMessage(bottom - top < 2 ? getMessageText(UNMATCHED_BOTTOM)
                                           : formatMessage(UNMATCHED_BOTTOMS, bottom - top));
    } else if (top > bottom) {
        addWarningMessage(top - bottom < 2 ? getMessageText(UNMATCHED_TOP)
                                           : formatMessage(UNMATCHED_TOPS, top - bottom));
    }
    preparation.collections.guideCurvePairs = ChainListener::pairGuideCurves(preparation.collections);
    scaleToMillimetres(preparation.collections, getUnitFactor(MasterCam::getUnit(), UNIT_MILLIMETERS));
    traceLog(TRACE_REGENERATION | TRACE_CLOSE, "Regenerate::extractChains() - End\n");
}

std::vector<Boundary2D> cleanBoundaries(const std::vector<Boundary2D>& contours, double tolerance) {
    std::vector<Boundary2D> cleaned;
    cleaned.reserve(contours.size());
    for (const Boundary2D& contour : contours) {
        // Short lines and short spans into one line.
        const Boundary2D merged = mergeLines(
            contour, true, [tolerance](const Boundary2D::Entity& last, const Boundary2D::Entity& next) {
                // With a tolerance of 0.01, a line from (0,0) to (0.005,0) followed by one to
                // (5,0) becomes a single line from (0,0) to (5,0). The span test catches two long
                // lines that end close to where they began.
                return (next.end - last.start).length() < tolerance || last.getLength() < tolerance;
            });
        // Spikes: a line that turns back onto the previous one.
        Boundary2D result = mergeLines(
            merged, false, [tolerance](const Boundary2D::Entity& last, const Boundary2D::Entity& next) {
                // The angle is measured between the new line and the previous one reversed, so it
                // is 0 for an exact turn back and pi for a straight continuation. After (0,0) to
                // (10,0), a line back to (4,0) gives a = (-6,0) and b = (-10,0), angle 0, and the
                // result is (0,0) to (4,0).
                const Vector2D a = next.end - next.start;
                const Vector2D b = last.start - last.end;
                return std::fabs(std::atan2(a.y * b.x - a.x * b.y, a.x * b.x + a.y * b.y)) < tolerance;
            });
        result.depth = 0;
        // Tested after both merges, since these move end points. A contour with a wider gap stays
        // open.
        if (result.isClosed(Math::getEpsilon())) {
            result.snapClosure();
        }
        cleaned.push_back(std::move(result));
    }
    return cleaned;
}
