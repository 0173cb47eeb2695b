/*
 * Fills the host with what one finishing operation on a dome needs. The stock and tool come first,
 * then the dome is added as a surface and tied to the operation, and last a parameter set is
 * exported to that operation. A refused step ends the seeding with an exception, and what was
 * seeded before it stays in the host.
 */
#include "qor/tests/HemisphereJob.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/CodePage.h"
#include "geometry/Vector3D.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/KernelTestSupport.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "standins/mastercam/ToolControl.h"

namespace qortest {

namespace control = mastercam::control;

namespace {

// The text completes the message "the host refused ...", so callers pass a noun phrase such as
// "the tool".
void require(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string("the host refused ") + what);
    }
}

control::MeshSpec domeMesh(double radius) {
    control::MeshSpec mesh;
    forEachHemisphereFacet(radius, [&mesh](const Vector3D& a, const Vector3D& b, const Vector3D& c) {
        for (const Vector3D* v : {&a, &b, &c}) {
            // The index is taken before the coordinates are added, so it is the number of the
            // vertex about to be stored. Facets share no vertices: the first uses 0, 1, 2 and the
            // second 3, 4, 5.
            mesh.indices.push_back(static_cast<int32_t>(mesh.points.size() / 3));
            mesh.points.push_back(static_cast<float>(v->x));
            mesh.points.push_back(static_cast<float>(v->y));
            mesh.points.push_back(static_cast<float>(v->z));
        }
    });
    return mesh;
}

}  // namespace

// The stock's 24 outline points: the eight corners of the box, each thrice.
void setBoxStock(const BoundingBox3D& box) {
    mastercam::op_group group = control::makeMachineGroup(1, 1);
    const Vector3D size = box.maximum - box.minimum;
    group.stock_kind = mastercam::STOCK_BOX;
    group.stock_size[0] = size.x;
    group.stock_size[1] = size.y;
    group.stock_size[2] = size.z;
    for (int i = 0; i < 24; ++i) {
        // The three low bits of the corner choose maximum or minimum for X, Y and Z. Point 13 is
        // corner 5, binary 101: maximum X, minimum Y, maximum Z.
        const int corner = i % 8;
        group.outline[i][0] = (corner & 1) != 0 ? box.maximum.x : box.minimum.x;
        group.outline[i][1] = (corner & 2) != 0 ? box.maximum.y : box.minimum.y;
        group.outline[i][2] = (corner & 4) != 0 ? box.maximum.z : box.minimum.z;
    }
    control::setMachineGroup(group);
    control::setActiveMachineGroup(1);
}

void seedHemisphereJob(int32_t operationId, const std::filesystem::path& folder, const HemisphereJob& job) {
    control::setGeometryFileName(fromUTF8((folder / "dome.part").string()));
    setBoxStock(job.stock);

    mastercam::tp_tool tool;
    // Zeroes the whole structure, so the fields not assigned below do not hold indeterminate
    // values.
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    tool.slot = 1;
    tool.tool_no = 1;
    tool.type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_BALL_END_MILL));
    // A ball end has a corner radius of half its diameter: 6 and 3 for the default job.
    tool.dia = 2 * job.cutterRadius;
    tool.crad = job.cutterRadius;
    tool.metric = 1;
    require(control::setTool(tool), "the tool");

    // The geometry is seconds older than any regeneration of the job: an
    // association in the second of a preparation counts as a change.
    control::setTime(static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        2));
    mastercam::DB_LIST_ENT* dome = control::addSurface(domeMesh(job.radius));
    require(dome != nullptr, "the surface");
    require(control::addToolpathGeometry(operationId, dome, false) != nullptr, "the surface's association");
    // Withdrawn only after both the surface and its association exist, so that both are made under
    // the earlier time.
    control::setTime(std::nullopt);

    Parameters set = ballFinishing(job.cutterRadius, job.tolerance, job.stepover);
    set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, 0.5);
    set.set(ParameterID::REST_MATERIAL_SOURCE, 0);
    set.set<double>(ParameterID::LINKING_CLEARANCE_HEIGHT, job.clearanceHeight);
    set.set<double>(ParameterID::LINKING_RETRACT_HEIGHT, job.retractHeight);
    set.toolSlot = 1;
    // Reads back the tool stored in slot 1 above, so it has to follow setTool; the feed rates are
    // then set on this copy.
    set.tool = Tool::getToolFromSlot(1);
    set.tool.cuttingFeedrate = 1000;
    set.tool.plungeFeedrate = 300;
    mastercam::Operation target(static_cast<uint32_t>(operationId));
    // The flush is tried only when the export succeeded, and a failure of either is reported as
    // "the parameters".
    require(Parameters::exportToOperation(target, set, true) && MasterCam::flush(target), "the parameters");
    OperationCache::refresh();
}

}  // namespace qortest
