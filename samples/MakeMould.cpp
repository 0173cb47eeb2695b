// Writes the bundled sample part: a small mould on a 120 x 80 x 40 mm stock
// with a cavity (a spherical end wall and ruled walls), a boss, a shallow
// rectangular pocket and four blind holes, and the add-in's operations on it.
// The part's faces are one triangle mesh sampled from the height function
// below on a 0.5 mm grid; the operations hold parameter sets of the add-in as
// the host stores them.
//
// Usage: qor-make-sample PART-FILE [--external-stl STL-FILE]
// With --external-stl the 3D operations take their part from that STL file
// instead of the part's faces (a part for checking that road).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "geometry/Vector3D.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/Strategy.h"
#include "qor/tools/ToolSpecification.h"
#include "samples/MouldShape.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"

namespace control = mastercam::control;

namespace {

using namespace mould;

control::MeshSpec partMesh() {
    control::MeshSpec mesh;
    const int nx = static_cast<int>(std::lround(kStockSize[0] / kGridStep));
    const int ny = static_cast<int>(std::lround(kStockSize[1] / kGridStep));
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const double x = i * kGridStep;
            const double y = j * kGridStep;
            mesh.points.push_back(static_cast<float>(x));
            mesh.points.push_back(static_cast<float>(y));
            mesh.points.push_back(static_cast<float>(height(x, y)));
        }
    }
    auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            // Counter-clockwise seen from above: the normals point up.
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

// A closed rectangle of lines {x0, y0, x1, y1} at height z.
std::vector<control::ChainMember> rectangle(const double (&box)[4], double z) {
    const control::Xyz corners[] = {
        {box[0], box[1], z}, {box[2], box[1], z}, {box[2], box[3], z}, {box[0], box[3], z}};
    std::vector<control::ChainMember> members;
    for (int i = 0; i < 4; ++i) {
        members.push_back({control::addLine(corners[i], corners[(i + 1) % 4])});
    }
    return members;
}

void addTool(int32_t slot, int32_t type, double diameter, double cornerRadius, const char16_t* name) {
    mastercam::tp_tool tool;
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    tool.slot = slot;
    tool.tool_no = slot;
    tool.type = static_cast<int16_t>(MasterCam::toHostToolType(type));
    tool.dia = diameter;
    tool.crad = cornerRadius;
    tool.metric = 1;
    // The lengths below count only in the extended layout, whose step limits
    // (percent of the diameter) allow the whole tool.
    tool.layout = mastercam::CLASSIC_LAYOUT_EXTENDED;
    tool.radial_step[0] = 100;
    tool.axial_step[0] = 100;
    tool.flutes = 2;
    tool.feed = 2000;
    tool.plunge = 500;
    tool.retract = 3000;
    tool.rpm = 12000;
    tool.flute_len = 20;
    tool.shoulder_len = 30;
    tool.body_len = 50;
    tool.shaft_dia = diameter;
    std::u16string text(name);
    std::copy(text.begin(), text.end(), tool.name);
    control::setTool(tool);
}

void addStock() {
    mastercam::op_group group = control::makeMachineGroup(1, 1);
    group.stock_kind = mastercam::STOCK_BOX;
    for (int axis = 0; axis < 3; ++axis) {
        group.stock_size[axis] = kStockSize[axis];
    }
    for (int corner = 0; corner < 24; ++corner) {
        const int c = corner % 8;
        group.outline[corner][0] = (c & 1) != 0 ? kStockSize[0] : 0;
        group.outline[corner][1] = (c & 2) != 0 ? kStockSize[1] : 0;
        group.outline[corner][2] = (c & 4) != 0 ? kStockSize[2] : 0;
    }
    control::setMachineGroup(group);
}

struct Job {
    const char* name;
    const char16_t* strategyName;
    Strategy::Type strategy;
    int32_t slot;
    void (*adjust)(Parameters&);
};

void common(Parameters& set) {
    set.set<double>(ParameterID::TOLERANCE, 0.01);
    set.set<double>(ParameterID::LINKING_CLEARANCE_HEIGHT, kClearanceHeight);
    set.set<double>(ParameterID::LINKING_RETRACT_HEIGHT, kRetractHeight);
    set.set(ParameterID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, true);
    set.set(ParameterID::LINKING_RETRACT_HEIGHT_ABSOLUTE, true);
}

const Job kJobs[] = {
    {"Roughing", u"parallel roughing", Strategy::PARALLEL_ROUGHING, kFlat10,
     [](Parameters& set) {
         set.set<double>(ParameterID::STEPDOWN, 3);
         set.set<double>(ParameterID::STEPOVER, 4);
         set.set<double>(ParameterID::STOCK_TO_LEAVE, 0.5);
         set.set<double>(ParameterID::TOLERANCE, 0.05);
     }},
    {"Z-level", u"Z-level", Strategy::CONTOUR, kBall6,
     [](Parameters& set) {
         set.set<double>(ParameterID::STEPDOWN, 1.5);
         set.set<double>(ParameterID::STOCK_TO_LEAVE, 0.2);
     }},
    {"Finishing", u"parallel finishing", Strategy::PARALLEL, kBall6,
     [](Parameters& set) {
         set.set<double>(ParameterID::STEPOVER, kFinishingStepover);
         set.set<double>(ParameterID::STOCK_TO_LEAVE, 0);
         set.set(ParameterID::DIRECTION, 2);  // zig-zag
     }},
    {"Pocket", u"2D pocket", Strategy::POCKET_2D, kFlat6,
     [](Parameters& set) {
         set.set<double>(ParameterID::STEPDOWN, 2);
         set.set<double>(ParameterID::STEPOVER, 2.5);
         set.set<double>(ParameterID::STOCK_TO_LEAVE, 0);
     }},
    {"Drilling", u"drilling", Strategy::DRILLING, kFlat6,
     [](Parameters& set) { set.set<double>(ParameterID::DRILL_BOTTOM, -kHoleDepth); }},
};

// The STL file the operations take their part from; empty: the part's faces.
std::u16string externalStl;

int32_t addOperation(const Job& job) {
    mastercam::operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = mastercam::OP_TYPE_CHOOK;
    record.tl_slot = job.slot;
    record.op_group = 1;
    const int32_t id = control::addOperation(record);
    MasterCam::beginSession();

    mastercam::Operation operation(id);
    operation.setName(job.name);
    operation.setComment(job.name);
    operation.setHookFileName("qor.dll");
    for (int kind = 0; kind < 8; ++kind) {
        operation.setHookName(kind, mastercam::hookEntryPointName(kind));
    }
    Parameters set(job.strategy, UNIT_MILLIMETERS);
    common(set);
    job.adjust(set);
    if (!externalStl.empty() && job.strategy != Strategy::DRILLING && job.strategy != Strategy::POCKET_2D) {
        set.set(ParameterID::GEOMETRY_STL_POLICY, Parameters::STL_EXTERNAL);
        set.set(ParameterID::GEOMETRY_SOURCE_URL, externalStl);
    }
    set.tool = Tool::getToolFromSlot(static_cast<uint32_t>(job.slot));
    set.toolSlot = static_cast<uint32_t>(job.slot);
    set.title = fromUTF8(job.name);
    set.comment = job.strategyName;
    Parameters::stampVersion(set);
    if (!Parameters::exportToOperation(operation, set, true) || !MasterCam::flush(operation)) {
        throw std::runtime_error(std::string("cannot store the operation ") + job.name);
    }
    return id;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[2], "--external-stl") == 0 && argv[3][0] != 0) {
        externalStl = fromUTF8(argv[3]);
    } else if (argc != 2) {
        std::fprintf(stderr, "usage: qor-make-sample PART-FILE [--external-stl STL-FILE]\n");
        return 2;
    }
    try {
        control::HostScope host;
        control::setTime(kPartTime);
        control::setDocumentUnit(control::DocumentUnit::METRIC);
        addStock();
        addTool(kBall6, TOOL_BALL_END_MILL, 6, 3, u"6 mm ball");
        addTool(kFlat10, TOOL_FLAT_END_MILL, 10, 0, u"10 mm flat");
        addTool(kFlat6, TOOL_FLAT_END_MILL, 6, 0, u"6 mm flat");
        mastercam::DB_LIST_ENT* surface = control::addSurface(partMesh());

        std::vector<int32_t> ids;
        for (const Job& job : kJobs) {
            const int32_t id = addOperation(job);
            ids.push_back(id);
            if (job.strategy != Strategy::DRILLING) {
                control::addToolpathGeometry(id, surface, false);
            }
        }
        // The pocket's outline at its floor, Z-level's boundary on the top face
        // (the walls inside the stock's edges), the holes' centres on the top face.
        control::addChain(ids[3], control::makeChain(rectangle(kPocket, kPocketFloor), true, u"Pocket"));
        control::addChain(ids[1], control::makeChain(rectangle(kZLevelBoundary, kTop), true, u"Walls"));
        control::ChainSpec holes;
        holes.name = u"Holes";
        holes.role = 'S';
        holes.point = true;
        for (const auto& [x, y] : kHoles) {
            holes.parts.push_back({{{control::addPoint({x, y, kTop})}}, false});
        }
        control::addChain(ids[4], holes);

        MasterCam::invalidateSession();
        control::savePartFile(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qor-make-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
