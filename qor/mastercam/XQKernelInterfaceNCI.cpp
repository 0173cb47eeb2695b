// The kernel interface's own road from computed segments to the host's NCI,
// beside the regeneration's NC stream chain.

#include "geometry/Vector3D.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/mastercam/BinaryNCIWriter.h"

using KernelUtility::ToolpathSegment;

namespace {

// The axis of an arc's plane, about which "counter-clockwise" turns.
Vector3D planeAxis(int32_t plane) {
    // The numbering must match count(): 1 is the YZ plane, 2 the XZ plane and anything else the XY
    // plane.
    switch (plane) {
        case 1:
            return Vector3D(1, 0, 0);
        case 2:
            return Vector3D(0, 1, 0);
        default:
            return Vector3D(0, 0, 1);
    }
}

// Writes one segment; true also for a type that is left out.
bool writeSegment(mastercam::BinaryNCIWriter& writer, const ToolpathSegment& segment) {
    const Vector3D to(segment.x, segment.y, segment.z);
    // Used by types 2, 3 and 4 only; the plain rapid and linear moves ignore it.
    const Vector3D second(segment.cx, segment.cy, segment.cz);
    switch (segment.type) {
        case 0:
            return writer.rapid(to, 0);
        case 1:
            return writer.linear(to, segment.feed, 0);
        case 2:
            // Direction 2 is clockwise; any other value is written, and counted below, as
            // counter-clockwise.
            return segment.direction == 2
                       ? writer.arcCW(second, to, planeAxis(segment.plane), segment.feed, 0)
                       : writer.arcCCW(second, to, planeAxis(segment.plane), segment.feed, 0);
        case 3:
            return writer.rapid5D(to, second, 0);
        case 4:
            return writer.linear5D(to, second, segment.feed, 0);
        default:
            // An unknown type must not stop the toolpath, as false would in GenerateNCI.
            return true;
    }
}

// One segment can raise several counters. A type 2 segment with direction 2, plane 2 and moveKind
// 7 adds one each to circularMoves, clockwiseArcs, xzArcs and rampMoves.
void count(const ToolpathSegment& segment, NCIMoveCounts& counts) {
    switch (segment.type) {
        case 0:
        case 3:
            ++counts.rapidMoves;
            break;
        case 1:
        case 4:
            ++counts.linearMoves;
            break;
        case 2:
            ++counts.circularMoves;
            ++(segment.direction == 2 ? counts.clockwiseArcs : counts.counterClockwiseArcs);
            ++(segment.plane == 1 ? counts.yzArcs : segment.plane == 2 ? counts.xzArcs : counts.xyArcs);
            break;
        default:
            // Returns before the ramp test, so a segment left out of the NCI is not counted as a
            // ramp either.
            return;
    }
    if (segment.moveKind == 6 || segment.moveKind == 7 || segment.moveKind == 8 || segment.moveKind == 11) {
        ++counts.rampMoves;
    }
}

}  // namespace

// Writes the segments as one section of one document and stops at the first failing call. On
// failure the caller keeps the segments, yet counts still receives the moves written up to then.
bool XQKernelInterface::GenerateNCI(int32_t operationId, std::vector<ToolpathSegment>& segments,
                                    NCIMoveCounts& counts) {
    mastercam::BinaryNCIWriter writer(operationId);
    NCIMoveCounts written;
    // The && chain fixes the order of the writer's calls, and no step runs after one that failed.
    bool ok = writer.beginDocument() && writer.beginSection() && writer.toolChange();
    for (size_t i = 0; ok && i < segments.size(); ++i) {
        ok = writeSegment(writer, segments[i]);
        if (ok) {
            count(segments[i], written);
        }
    }
    ok = ok && writer.endSection() && writer.endDocument();
    traceLog(TRACE_KERNEL, "Rapid moves %d\n", written.rapidMoves);
    traceLog(TRACE_KERNEL, "Linear moves %d\n", written.linearMoves);
    traceLog(TRACE_KERNEL, "Circular moves %d (CW %d, CCW %d; XY %d, YZ %d, XZ %d)\n", written.circularMoves,
             written.clockwiseArcs, written.counterClockwiseArcs, written.xyArcs, written.yzArcs,
             written.xzArcs);
    traceLog(TRACE_KERNEL, "Ramp moves %d\n", written.rampMoves);
    // Added to what the caller passed in, so counts can sum several calls; the trace above shows
    // this call alone.
    counts.rapidMoves += written.rapidMoves;
    counts.linearMoves += written.linearMoves;
    counts.circularMoves += written.circularMoves;
    counts.clockwiseArcs += written.clockwiseArcs;
    counts.counterClockwiseArcs += written.counterClockwiseArcs;
    counts.xyArcs += written.xyArcs;
    counts.yzArcs += written.yzArcs;
    counts.xzArcs += written.xzArcs;
    counts.rampMoves += written.rampMoves;
    if (ok) {
        segments.clear();
    }
    return ok;
}
