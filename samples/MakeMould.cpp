// Writes the bundled sample part: a small mould on a 120 x 80 x 40 mm stock
// with a cavity (a spherical end wall and ruled walls), a boss, a shallow
// rectangular pocket and four blind holes, the boss's top edge as two half
// circles, and the add-in's operations on it. The part's faces are triangle
// meshes sampled from the height function of MouldShape.h on a 1 mm grid: the
// pocket's four walls each a surface, the rest one; the operations hold
// parameter sets of the add-in as the host stores them.
//
// Usage: qor-make-sample PART-FILE [--external-stl STL-FILE]; every run writes
// the same bytes (the clock and the tool system's ids are fixed).
// With --external-stl the 3D operations take their part from that STL file
// instead of the part's faces (a part for checking that road).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <numbers>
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
#include "standins/mastercam/ToolSystemControl.h"

namespace control = mastercam::control;

namespace {

using namespace mould;

// The part's faces as surfaces: the pocket's four walls (ruled strips from
// its floor to the top face) each a surface of its own, the rest one surface.
std::vector<control::MeshSpec> partMeshes() {
    const int nx = static_cast<int>(std::lround(kStockSize[0] / kGridStep));
    const int ny = static_cast<int>(std::lround(kStockSize[1] / kGridStep));
    auto inPocket = [](int i, int j) {
        const double x = i * kGridStep;
        const double y = j * kGridStep;
        return x > kPocket[0] && x < kPocket[2] && y > kPocket[1] && y < kPocket[3];
    };
    // Which surface a grid cell's two triangles go to: a cell with one side on
    // the pocket's floor and the other on the top face belongs to that wall.
    enum Face { kRest, kNorthWall, kSouthWall, kEastWall, kWestWall, kFaces };
    auto faceOf = [&inPocket](int i, int j) {
        const bool lowLeft = inPocket(i, j), lowRight = inPocket(i + 1, j);
        const bool highLeft = inPocket(i, j + 1), highRight = inPocket(i + 1, j + 1);
        if (lowLeft && lowRight && !highLeft && !highRight) {
            return kNorthWall;
        }
        if (!lowLeft && !lowRight && highLeft && highRight) {
            return kSouthWall;
        }
        if (lowLeft && highLeft && !lowRight && !highRight) {
            return kEastWall;
        }
        if (!lowLeft && !highLeft && lowRight && highRight) {
            return kWestWall;
        }
        return kRest;
    };
    std::vector<control::MeshSpec> meshes(kFaces);
    // Each mesh keeps only the grid points its triangles use.
    std::vector<std::map<int, int32_t>> used(kFaces);
    auto corner = [&](Face face, int i, int j) {
        auto [at, added] = used[face].try_emplace(j * (nx + 1) + i, static_cast<int32_t>(used[face].size()));
        if (added) {
            const double x = i * kGridStep;
            const double y = j * kGridStep;
            meshes[face].points.insert(
                meshes[face].points.end(),
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>(height(x, y))});
        }
        meshes[face].indices.push_back(at->second);
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const Face face = faceOf(i, j);
            // Counter-clockwise seen from above: the normals point up.
            constexpr int kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (const auto& [a, b] : kCorners) {
                corner(face, i + a, j + b);
            }
        }
    }
    return meshes;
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
    {"Pencil", u"pencil", Strategy::PENCIL, kBall6,
     [](Parameters& set) { set.set<double>(ParameterID::STOCK_TO_LEAVE, 0); }},
    {"Spiral", u"spiral", Strategy::SPIRAL, kBall6,
     [](Parameters& set) {
         set.set<double>(ParameterID::STEPOVER, kFinishingStepover);
         set.set<double>(ParameterID::STOCK_TO_LEAVE, 0);
         set.set(ParameterID::USE_OUTER_RADIUS, true);
         set.set<double>(ParameterID::RADIUS_RANGE_OUTER, kBowlRadius);
     }},
};
// Positions in kJobs of the operations that take chains.
constexpr size_t kZLevelJob = 1;
constexpr size_t kPocketJob = 3;
constexpr size_t kDrillingJob = 4;
constexpr size_t kSpiralJob = 6;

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
    // Made at the part's time, not now: the generator writes the same part every run.
    set.set(ParameterID::CREATION_TIME, kPartTime);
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

constexpr const char* kUsage =
    "usage: qor-make-sample PART-FILE [--external-stl STL-FILE]\n"
    "       qor-make-sample --help | --version\n";

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf(
                "%s\n"
                "Writes the sample part (a mould with seven operations of the add-in) to\n"
                "PART-FILE, its meshes beside it (PART-FILE.meshes.stl); each run writes the\n"
                "same bytes. With --external-stl the 3D operations take their part from that\n"
                "STL file instead of the part's faces.\n",
                kUsage);
            return 0;
        }
        if (argument == "--version") {
            std::printf("qor-make-sample %s\n", QOR_VERSION_TEXT);
            return 0;
        }
    }
    std::string stlOption;
    std::string part;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const size_t equals = argument.find('=');
        if (argument.substr(0, equals) == "--external-stl") {
            stlOption = equals != std::string::npos ? argument.substr(equals + 1)
                        : i + 1 < arguments.size()  ? arguments[++i]
                                                    : std::string();
            if (stlOption.empty()) {
                std::fprintf(stderr, "qor-make-sample: --external-stl needs an STL file\n%s", kUsage);
                return 2;
            }
        } else if (argument.starts_with("-") && argument.size() > 1) {
            std::fprintf(stderr, "qor-make-sample: unknown option '%s'\n%s", argument.c_str(), kUsage);
            return 2;
        } else if (part.empty() && !argument.empty()) {
            part = argument;
        } else {
            std::fprintf(stderr, "qor-make-sample: give one part file\n%s", kUsage);
            return 2;
        }
    }
    if (part.empty()) {
        std::fprintf(stderr, "qor-make-sample: no part file given\n%s", kUsage);
        return 2;
    }
    externalStl = fromUTF8(stlOption);
    try {
        control::HostScope host;
        control::setTime(kPartTime);
        control::setToolIdSeed(kToolIdSeed);
        control::setDocumentUnit(control::DocumentUnit::METRIC);
        addStock();
        addTool(kBall6, TOOL_BALL_END_MILL, 6, 3, u"6 mm ball");
        addTool(kFlat10, TOOL_FLAT_END_MILL, 10, 0, u"10 mm flat");
        addTool(kFlat6, TOOL_FLAT_END_MILL, 6, 0, u"6 mm flat");
        std::vector<mastercam::DB_LIST_ENT*> surfaces;
        for (const control::MeshSpec& mesh : partMeshes()) {
            surfaces.push_back(control::addSurface(mesh));
        }
        // The boss's top edge, two half circles.
        control::addArc({kBoss[0], kBoss[1], kBossTop}, kBoss[2], 0, std::numbers::pi);
        control::addArc({kBoss[0], kBoss[1], kBossTop}, kBoss[2], std::numbers::pi, std::numbers::pi);

        std::vector<int32_t> ids;
        for (const Job& job : kJobs) {
            const int32_t id = addOperation(job);
            ids.push_back(id);
            if (job.strategy != Strategy::DRILLING) {
                for (mastercam::DB_LIST_ENT* surface : surfaces) {
                    control::addToolpathGeometry(id, surface, false);
                }
            }
        }
        // The pocket's outline at its floor, Z-level's boundary on the top face
        // (the walls inside the stock's edges), the holes' centres on the top face.
        control::addChain(ids[kPocketJob],
                          control::makeChain(rectangle(kPocket, kPocketFloor), true, u"Pocket"));
        control::addChain(ids[kZLevelJob],
                          control::makeChain(rectangle(kZLevelBoundary, kTop), true, u"Walls"));
        control::ChainSpec holes;
        holes.name = u"Holes";
        holes.role = 'S';
        holes.point = true;
        for (const auto& [x, y] : kHoles) {
            holes.parts.push_back({{{control::addPoint({x, y, kTop})}}, false});
        }
        control::addChain(ids[kDrillingJob], holes);
        // The spiral winds about the centre of the cavity's spherical end.
        control::ChainSpec centre;
        centre.name = u"Bowl";
        centre.role = 'C';
        centre.point = true;
        centre.parts.push_back({{{control::addPoint({kCavityAxis[0], kCavityAxis[1], kTop})}}, false});
        control::addChain(ids[kSpiralJob], centre);

        MasterCam::invalidateSession();
        control::savePartFile(part);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qor-make-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
