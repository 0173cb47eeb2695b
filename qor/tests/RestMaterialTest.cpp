/*
 * Checks how a regeneration turns a list of source operations into rest-material STL files. The
 * fixture gives the host a job stock, adds operations with a real NCI, and hands snapshots of them
 * to generateRestMaterial. The tests then compare the files in the job folder, the list of rest
 * files, the reported rest tolerance and the message history with what they expect. Geometry is
 * judged by volume and bounding box against numbers worked out from the pocket and the source
 * tool's radius of 3. Stock and sources live in the shared host state, so both must be in place
 * before the run. The last test drives the progress task alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "geometry/Matrix3x3.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/rest/RestSurfaceGenerationTask.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tools/ToolSpecification.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace fs = std::filesystem;

namespace {

// A triangle soup without shared vertices, just as STL stores it. The volume is meaningful only
// for a closed surface whose triangles are all wound the same way.
struct Mesh {
    std::vector<Vector3D> corners;  // three a triangle

    // Sums the signed volumes of the tetrahedra between the origin and each triangle. For a closed
    // mesh the parts outside the body cancel, so the position of the origin does not matter. The
    // absolute value accepts inward winding as well as outward. An empty mesh gives 0.
    double volume() const {
        double sum = 0;
        for (size_t t = 0; t + 2 < corners.size(); t += 3) {
            sum += corners[t].dot(corners[t + 1].cross(corners[t + 2]));
        }
        return std::fabs(sum) / 6;
    }
    // Needs at least one corner, because the box starts from the first one and not from the
    // origin, which would otherwise be counted in.
    BoundingBox3D box() const {
        BoundingBox3D result(corners.front());
        for (const Vector3D& corner : corners) {
            result.extend(corner);
        }
        return result;
    }
};

// Reads a binary STL: 80 header bytes, a 4-byte triangle count, then 50 bytes a triangle. The
// header is zeroed first, so a missing or too short file gives a count of 0 and an empty mesh.
Mesh readStl(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[84] = {};
    in.read(header, sizeof header);
    uint32_t count = 0;
    std::memcpy(&count, header + 80, 4);
    Mesh mesh;
    for (uint32_t t = 0; t < count && in; ++t) {
        char record[50];
        in.read(record, sizeof record);
        for (int v = 0; v < 3; ++v) {
            float p[3];
            // The first 12 bytes of a record are the normal, which is skipped; the corners follow
            // at offsets 12, 24 and 36. Copying avoids reading floats from an unaligned address.
            std::memcpy(p, record + 12 + 12 * v, sizeof p);
            mesh.corners.emplace_back(p[0], p[1], p[2]);
        }
    }
    return mesh;
}

// A flat end mill of diameter 6 clearing the rectangle of tool centres from
// `low` to `high` in rows `step` apart at depth `z`, in the plane's coordinates.
struct Pocket {
    double x0, y0, x1, y1, z;
    // Half the cutter's diameter, so neighbouring rows overlap and leave no ridge between them.
    double step = 3;
};

// The twelve outward triangles of the box from `low` to `high`.
control::MeshSpec boxMesh(const Vector3D& low, const Vector3D& high) {
    control::MeshSpec mesh;
    // The bits of the corner number choose low or high: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 (binary 101) is thus high x, low y, high z. The index table below depends on this
    // numbering.
    for (int i = 0; i < 8; ++i) {
        mesh.points.push_back(static_cast<float>((i & 1) != 0 ? high.x : low.x));
        mesh.points.push_back(static_cast<float>((i & 2) != 0 ? high.y : low.y));
        mesh.points.push_back(static_cast<float>((i & 4) != 0 ? high.z : low.z));
    }
    // Two triangles a side. The order of the corners makes the normals point outward: 0, 2, 1 runs
    // along y and then back to x on the low z side, which gives a normal towards minus z.
    mesh.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return mesh;
}

// Works on a stock of 100 by 80 by 20 with its top at z = 0, unless a test replaces it. The runs
// write into a job folder that starts empty, so its listing is exactly what a run has written.
class RestMaterialTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        // Has to exist before files() is called, since iterating over a missing folder throws.
        fs::create_directory(job);
        setStockBox(Vector3D(0, 0, -20), Vector3D(100, 80, 0));
        MasterCam::beginSession();
    }

    // Describes the box twice, as a size and as outline points, and keeps the two in step. The
    // optional `kind` runs last, so it can switch the group to another stock kind while the box
    // values stay filled in. Equal corners give a box of size zero, which stands for no job stock.
    void setStockBox(const Vector3D& low, const Vector3D& high,
                     const std::function<void(mastercam::op_group&)>& kind = nullptr, int32_t groupId = 1) {
        mastercam::op_group group = control::makeMachineGroup(groupId, 1);
        group.stock_kind = mastercam::STOCK_BOX;
        const Vector3D size = high - low;
        group.stock_size[0] = size.x;
        group.stock_size[1] = size.y;
        group.stock_size[2] = size.z;
        for (int i = 0; i < 24; ++i) {
            // One point at the low corner and the other 23 at the high one are enough for the
            // outline's extent to be the box.
            const Vector3D& p = i == 0 ? low : high;
            group.outline[i][0] = p.x;
            group.outline[i][1] = p.y;
            group.outline[i][2] = p.z;
        }
        if (kind) {
            kind(group);
        }
        control::setMachineGroup(group);
        // Group 1 becomes active whatever `groupId` was, so a group 2 can be described without
        // becoming the active one.
        control::setActiveMachineGroup(1);
    }

    // A host operation in the plane whose NCI clears the pocket; without a
    // pocket it has no NCI. Group 0 is the active machine group.
    int32_t addSource(const Matrix3x3& plane, const Pocket* pocket, int32_t groupId = 0) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = 3;
        record.op_group = groupId;
        record.tool_plane.set = 1;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The host's plane matrix is a flat array, filled here row by row.
                record.tool_plane.m[3 * row + column] = plane.get(row, column);
            }
        }
        const int32_t id = control::addOperation(record);
        // The operation was added on the host's side, so a session is begun before it is opened by
        // its id. The other tests that call addOperation directly do the same.
        MasterCam::beginSession();
        mastercam::Operation operation(static_cast<uint32_t>(id));
        ToolSpecification tool;
        tool.type = TOOL_FLAT_END_MILL;
        tool.unit = UNIT_MILLIMETERS;
        tool.diameter = 6;
        tool.fluteLength = 20;
        tool.shoulderLength = 25;
        operation.setTool(0, tool);
        // This function returns a value, so it can only use EXPECT; the ASSERT macros need a void
        // function. That is also why the NCI is written by a separate void function.
        EXPECT_TRUE(MasterCam::flush(operation));
        if (pocket != nullptr) {
            writePocket(id, plane, *pocket);
        }
        return id;
    }

    // Writes a zigzag: down at the first corner, along each row, a step across at the row's end,
    // then back up to z = 10. A failed ASSERT leaves only this function, not the calling test,
    // which goes on with an incomplete NCI.
    static void writePocket(int32_t id, const Matrix3x3& plane, const Pocket& p) {
        mastercam::BinaryNCIWriter writer(id);
        NCContext context;
        context.plane = plane;
        ASSERT_TRUE(writer.beginDocument());
        writer.setContext(context);
        ASSERT_TRUE(writer.beginSection());
        ASSERT_TRUE(writer.toolChange());
        ASSERT_TRUE(writer.rapid(Vector3D(p.x0, p.y0, 10), 0));
        ASSERT_TRUE(writer.linear(Vector3D(p.x0, p.y0, p.z), 100, 0));
        bool right = true;
        // The small allowance keeps a last row that rounding puts just above y1. From 20 to 50 in
        // steps of 3 there are eleven rows, the last at 50. From 10 to 30 the last row is at 28,
        // because 31 would be beyond the end.
        for (double y = p.y0; y <= p.y1 + 1e-9; y += p.step) {
            // In the first row the plunge has already ended at this point, so the result of this
            // move is not required there.
            ASSERT_TRUE(writer.linear(Vector3D(p.x0, y, p.z), 500, 0) || y == p.y0);
            ASSERT_TRUE(writer.linear(Vector3D(right ? p.x1 : p.x0, y, p.z), 500, 0));
            // Leaves before `right` is flipped, so the retract below still knows at which end of
            // the row the tool stands.
            if (y + p.step > p.y1 + 1e-9) {
                break;
            }
            ASSERT_TRUE(writer.linear(Vector3D(right ? p.x1 : p.x0, y + p.step, p.z), 500, 0));
            right = !right;
        }
        // Always goes to y1, even where the last row stopped short of it. The toolpath's extent
        // therefore reaches y1 and z = 10, which the bounding box test counts on.
        ASSERT_TRUE(writer.rapid(Vector3D(right ? p.x1 : p.x0, p.y1, 10), 0));
        ASSERT_TRUE(writer.endSection());
        ASSERT_TRUE(writer.endDocument());
    }

    // Each call gives a fresh run for the fixture's own operation, so messages, rest files and
    // failure state never carry over from an earlier run in the same test. The tool of diameter 4
    // is the one that will cut the rest material; the sources cut with their own of diameter 6.
    std::unique_ptr<Regenerate> regeneration() {
        auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        run->paths.intermediateFolder = toWide(job.string());
        run->parameters = Parameters(Strategy::POCKET, UNIT_MILLIMETERS);
        run->parameters.set(ParameterID::TOLERANCE, 0.01);
        run->parameters.set(ParameterID::REST_MATERIAL_ADJUSTMENT_MODE, 0);
        run->parameters.tool.type = TOOL_FLAT_END_MILL;
        run->parameters.tool.diameter = 4;
        run->parameters.tool.cornerRadius = 0;
        return run;
    }

    // Keeps the order of the ids, which matters: the first source decides whose job stock is used,
    // and the planes are numbered from the order too.
    static std::vector<OperationSnapshot> snapshots(const std::vector<int32_t>& ids) {
        std::vector<OperationSnapshot> result;
        for (int32_t id : ids) {
            result.emplace_back(mastercam::Operation(static_cast<uint32_t>(id)));
        }
        return result;
    }

    // The texts of one message kind in the order they were queued. Comparing the whole list also
    // shows that nothing else of that kind was said.
    static std::vector<std::u16string> said(const Regenerate& run, int32_t kind) {
        std::vector<std::u16string> texts;
        for (const QueuedMessage& message : run.getMessageHistory()) {
            if (message.kind == kind) {
                texts.push_back(message.text);
            }
        }
        return texts;
    }

    // Sorted because a directory iterator promises no order.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(job)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Simulated stock is named after the operation being regenerated and a number counted from 1
    // for each tool plane. A stock model's file carries the source's id instead.
    std::string restName(int32_t k) const {
        return "rest" + std::to_string(opId) + "_" + std::to_string(k) + ".stl";
    }

    static Matrix3x3 top() { return Matrix3x3(); }
    // The top plane turned a quarter about Z: a second plane over the same stock.
    static Matrix3x3 turned() {
        return Matrix3x3::fromAxes(Vector3D(0, 1, 0), Vector3D(-1, 0, 0), Vector3D(0, 0, 1));
    }

    // Must stay declared before `job`, whose initialiser reads it; members are initialised in the
    // order of their declaration.
    qortest::TempFolder folder;
    fs::path job = folder / "job";
};

}  // namespace

TEST_F(RestMaterialTest, AStockModelSourceIsTakenAsTheHostWritesIt) {
    mastercam::operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = mastercam::OP_TYPE_STOCK_MODEL;
    // The larger of the two values is expected back as the rest tolerance, 0.5 here.
    record.stock_max[0] = 0.2;
    record.stock_max[1] = 0.5;
    const int32_t model = control::addOperation(record);
    ASSERT_TRUE(control::setStockModelMesh(
        model, {{0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}}));
    MasterCam::beginSession();
    const auto run = regeneration();
    double restData = 0;
    ASSERT_TRUE(run->generateRestMaterial(snapshots({model}), restData));
    EXPECT_FALSE(run->hasFailed());
    // The file name uses the operation's id, whereas the messages name an operation by its index
    // in the host's list.
    const std::string name = "rest" + std::to_string(model) + "_job.stl";
    EXPECT_EQ(files(), std::vector<std::string>{name});
    EXPECT_EQ(run->preparation.restFiles, std::vector<std::u16string>{toWide((job / name).string())});
    EXPECT_DOUBLE_EQ(restData, 0.5);
    // The mesh is a corner tetrahedron with three edges of length 10, so its volume is 10 * 10 *
    // 10 / 6, about 166.67.
    EXPECT_NEAR(readStl(job / name).volume(), 1000.0 / 6, 1e-3);

    // A stock model the host keeps no stock for.
    const int32_t empty = control::addOperation(record);
    MasterCam::beginSession();
    const auto failing = regeneration();
    EXPECT_FALSE(failing->generateRestMaterial(snapshots({empty}), restData));
    EXPECT_EQ(
        said(*failing, MESSAGE_ERROR),
        std::vector<std::u16string>{u"Failed to generate rest STL for operation " +
                                    toWide(std::to_string(mastercam::Operation(empty).getIndex())) + u"."});
}

// The removed volume of a real simulation is the pocket's within the height
// step and the grid's pitch along its wall.
TEST_F(RestMaterialTest, APocketRunLeavesTheBoxLessThePocket) {
    const Pocket pocket{20, 20, 60, 50, -5};
    const int32_t source = addSource(top(), &pocket);
    const auto run = regeneration();
    double restData = 0;
    ASSERT_TRUE(run->generateRestMaterial(snapshots({source}), restData));
    ASSERT_EQ(run->preparation.restFiles.size(), 1u);
    EXPECT_EQ(files(), std::vector<std::string>{restName(1)});
    // The largest of the rules is the tolerance here.
    EXPECT_DOUBLE_EQ(restData, 0.02);

    const Mesh rest = readStl(job / restName(1));
    const double r = 3;
    const double w = pocket.x1 - pocket.x0;
    const double h = pocket.y1 - pocket.y0;
    // The area swept by the round tool: the 40 by 30 rectangle of centres, a strip of width 3
    // along each side and four quarter circles. That is 1200 + 420 + 28.27 = 1648.27, and at depth
    // 5 about 8241 is removed.
    const double area = w * h + 2 * r * (w + h) + std::numbers::pi * r * r;
    const double removed = area * -pocket.z;
    const double expected = 100.0 * 80 * 20 - removed;
    const double wall = 2 * (w + h) + 2 * std::numbers::pi * r;
    // The first term allows one height step over the floor, the second two grid pitches along the
    // wall. With 0.02 for both this is about 33 + 32 = 65, against a rest volume of about 151759.
    EXPECT_NEAR(rest.volume(), expected, area * restData + wall * -pocket.z * restData * 2);
    const BoundingBox3D box = rest.box();
    EXPECT_NEAR(box.minimum.x, 0, 1e-3);
    EXPECT_NEAR(box.maximum.y, 80, 1e-3);
    EXPECT_NEAR(box.minimum.z, -20, 1e-3);
}

// A solid or an STL file as the job stock is where the first simulation starts.
TEST_F(RestMaterialTest, TheHostsSolidOrFileStockIsTheStartingStock) {
    const Vector3D low(0, 0, -20);
    const Vector3D high(100, 80, 0);
    const control::MeshSpec cube = boxMesh(low, high);
    const int32_t solid = mastercam::db_record(control::addSolid({cube}))->number;
    // Kept beside the job folder, not in it, so emptying that folder between the cases leaves the
    // stock file alone.
    const fs::path stockFile = folder / "stock.stl";
    {
        // The file is put together by hand: a zeroed header, the count of 12 at byte 80, then the
        // records. The normals stay zero, so only the corners describe the solid.
        std::string bytes(84, '\0');
        const uint32_t count = 12;
        std::memcpy(bytes.data() + 80, &count, 4);
        for (size_t t = 0; t < 12; ++t) {
            char record[50] = {};
            for (size_t v = 0; v < 3; ++v) {
                // Copies the three consecutive floats of one corner, 12 bytes, looked up through
                // the triangle's index.
                std::memcpy(record + 12 + 12 * v,
                            &cube.points[3 * static_cast<size_t>(cube.indices[3 * t + v])], 12);
            }
            bytes.append(record, sizeof record);
        }
        std::ofstream(stockFile, std::ios::binary) << bytes;
    }
    struct Case {
        const char* what;
        std::function<void(mastercam::op_group&)> kind;
    };
    const Case cases[] = {
        {"solid",
         [&](mastercam::op_group& group) {
             group.stock_kind = mastercam::STOCK_SOLID;
             group.stock_solid = solid;
         }},
        {"file",
         [&](mastercam::op_group& group) {
             group.stock_kind = mastercam::STOCK_FILE;
             const std::u16string path = toWide(stockFile.string());
             std::copy(path.begin(), path.end(), group.stock_file);
         }},
    };
    const Pocket pocket{20, 20, 60, 50, -5};
    const int32_t source = addSource(top(), &pocket);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setStockBox(low, high, c.kind);
        // Both cases write the same file name, so the folder is emptied to keep the second from
        // passing on the first one's result.
        fs::remove_all(job);
        fs::create_directory(job);
        const auto run = regeneration();
        double restData = 0;
        ASSERT_TRUE(run->generateRestMaterial(snapshots({source}), restData));
        const double cut = 100.0 * 80 * 20 - readStl(job / restName(1)).volume();
        // The cube has the same corners as the box, so both cases must lose the same volume, about
        // 8241. The margin of 150 is a little under 2 percent of that.
        EXPECT_NEAR(cut, (40.0 * 30 + 2 * 3 * 70 + std::numbers::pi * 9) * 5, 150);
    }
}

// The stock comes from the machine group of the first source operation, not
// from the group that happens to be active.
TEST_F(RestMaterialTest, TheJobStockIsTheFirstSourceOperationsGroups) {
    // The two stocks differ in every size, so the box of the result tells which group was taken:
    // 60, 50 and -12 for the group of the first source, 100, 80 and -20 for the active one.
    setStockBox(Vector3D(0, 0, -12), Vector3D(60, 50, 0), nullptr, 2);
    setStockBox(Vector3D(0, 0, -20), Vector3D(100, 80, 0));
    const Pocket pocket{10, 10, 40, 30, -4};
    const int32_t inSecond = addSource(top(), &pocket, 2);
    const int32_t inActive = addSource(top(), &pocket);
    const auto run = regeneration();
    double restData = 0;
    ASSERT_TRUE(run->generateRestMaterial(snapshots({inSecond, inActive}), restData));
    const BoundingBox3D box = readStl(job / restName(1)).box();
    EXPECT_NEAR(box.maximum.x, 60, 1e-3);
    EXPECT_NEAR(box.maximum.y, 50, 1e-3);
    EXPECT_NEAR(box.minimum.z, -12, 1e-3);
}

// Sources `a` and `c` share the top plane and are simulated together although `b` stands between
// them, so three sources give two files.
TEST_F(RestMaterialTest, OneFilePerToolPlaneEachStartingFromTheOneBefore) {
    const Pocket first{10, 10, 40, 30, -4};
    const Pocket second{15, 10, 35, 25, -6};  // in the turned plane
    const Pocket third{60, 40, 80, 60, -3};
    const int32_t a = addSource(top(), &first);
    const int32_t b = addSource(turned(), &second);
    const int32_t c = addSource(top(), &third);
    const auto run = regeneration();
    double restData = 0;
    ASSERT_TRUE(run->generateRestMaterial(snapshots({a, b, c}), restData));
    EXPECT_EQ(files(), (std::vector<std::string>{restName(1), restName(2)}));
    ASSERT_EQ(run->preparation.restFiles.size(), 2u);

    // Within the first plane's group the later operation is read first.
    std::vector<std::u16string> reads;
    for (const std::u16string& text : said(*run, MESSAGE_DEBUG)) {
        if (text.starts_with(u"Generating rest material for operation")) {
            reads.push_back(text);
        }
    }
    // The messages name an operation by its index, so the expected texts are built from that and
    // not from the id.
    auto position = [](int32_t id) { return toWide(std::to_string(mastercam::Operation(id).getIndex())); };
    EXPECT_EQ(reads,
              (std::vector<std::u16string>{u"Generating rest material for operation " + position(c) + u".",
                                           u"Generating rest material for operation " + position(a) + u".",
                                           u"Generating rest material for operation " + position(b) + u"."}));

    // The first file stays in the world frame; the second holds both cuts.
    const double full = 100.0 * 80 * 20;
    const Mesh one = readStl(job / restName(1));
    const Mesh two = readStl(job / restName(2));
    EXPECT_NEAR(one.box().maximum.x, 100, 1e-3);
    EXPECT_NEAR(one.box().maximum.y, 80, 1e-3);
    const double firstCut = full - one.volume();
    const double secondCut = one.volume() - two.volume();
    // 36 by 26 is the first pocket's 30 by 20 widened by the radius on each side. With round
    // corners that pocket alone takes at most about 928 * 4 = 3713, below the 3744 asked for, so
    // the third pocket's cut must be in the first file too.
    EXPECT_GT(firstCut, 36.0 * 26 * 4);
    // The second pocket goes down to -6 and the first to -4, which leaves a depth of 2 that only
    // the second can remove.
    EXPECT_GT(secondCut, 20.0 * 15 * 2);  // at least what lies below the first cut
    EXPECT_NEAR(two.box().minimum.z, -20, 1e-3);
}

TEST_F(RestMaterialTest, WithoutJobStockTheToolpathExtentIsUsed) {
    // Both corners at the origin make a stock of size zero, which the run treats as undefined.
    setStockBox(Vector3D(), Vector3D());
    const Pocket first{10, 10, 40, 30, -4};
    const Pocket second{10, 10, 20, 20, -2};
    const int32_t a = addSource(top(), &first);
    const int32_t b = addSource(turned(), &second);
    const auto run = regeneration();
    double restData = 0;
    ASSERT_TRUE(run->generateRestMaterial(snapshots({a, b}), restData));
    // Exactly one warning and one hint are expected, although two plane groups are simulated.
    EXPECT_EQ(said(*run, MESSAGE_WARNING),
              std::vector<std::u16string>{u"Job stock has not been defined. Using extent of toolpath."});
    EXPECT_EQ(said(*run, MESSAGE_HINT),
              std::vector<std::u16string>{u"For better results you should consider defining a job stock."});
    std::vector<std::u16string> boxes;
    for (const std::u16string& text : said(*run, MESSAGE_DEBUG)) {
        if (text.starts_with(u"Bounding box of stock")) {
            boxes.push_back(text);
        }
    }
    // The first group's extent (rapids up to 10 included) grows by 1.1 r =
    // 3.3 on every side; the second's stays bare (in its own plane; its
    // lower corner takes in where the host's start block puts the tool).
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], u"Bounding box of stock: (6.7, 6.7, -7.3) -> (43.3, 33.3, 13.3).");
    EXPECT_TRUE(boxes[1].ends_with(u", -2) -> (20, 20, 10).")) << toUTF8(boxes[1]);

    // A planar toolpath gives no box at all.
    const int32_t planar = addSource(top(), nullptr);
    // The cutting depth equals the height of the rapids, so the extent has no height and cannot
    // serve as stock.
    writePocket(planar, top(), Pocket{10, 10, 40, 30, 10});
    const auto none = regeneration();
    EXPECT_FALSE(none->generateRestMaterial(snapshots({planar}), restData));
    EXPECT_EQ(said(*none, MESSAGE_ERROR), std::vector<std::u16string>{u"Job stock has not been defined."});
}

TEST_F(RestMaterialTest, ASourceWithoutNciNeedsItsRegeneration) {
    const Pocket first{10, 10, 40, 30, -4};
    const int32_t a = addSource(top(), &first);
    const int32_t missing = addSource(top(), nullptr);
    const auto run = regeneration();
    double restData = 0;
    // The first source could be simulated on its own. The empty folder checked below shows that
    // one source without NCI stops the run before any rest file is written.
    EXPECT_FALSE(run->generateRestMaterial(snapshots({a, missing}), restData));
    EXPECT_TRUE(run->hasFailed());
    EXPECT_EQ(said(*run, MESSAGE_ERROR),
              std::vector<std::u16string>{u"Regeneration of operation " +
                                          toWide(std::to_string(mastercam::Operation(missing).getIndex())) +
                                          u" is required."});
    EXPECT_TRUE(files().empty());
}

TEST_F(RestMaterialTest, ProgressIsTheRegenerationsStatus) {
    const auto run = regeneration();
    RestSurfaceGenerationTask task(run.get(), 7);
    struct Case {
        uint64_t done, total;
        double progress;
        const char16_t* detail;
    };
    // The three cases are a plain half, a total of zero, which counts as no progress instead of
    // being divided by, and a count beyond the total. The last would be 1.2 and is held at 0.999,
    // so the task never reports itself as finished.
    for (const Case& c : {Case{500, 1000, 0.5, u"Generating rest material for operation 7 [50.0%]"},
                          Case{3, 0, 0, u"Generating rest material for operation 7 [0.0%]"},
                          Case{1200, 1000, 0.999, u"Generating rest material for operation 7 [99.9%]"}}) {
        SCOPED_TRACE(c.done);
        EXPECT_TRUE(task.progress(c.done, c.total));
        const KernelStatus status = run->getStatus();
        EXPECT_DOUBLE_EQ(status.progress, c.progress);
        EXPECT_EQ(status.lines[0], u"Generating rest material for operation 7...");
        EXPECT_EQ(status.lines[1], c.detail);
        EXPECT_TRUE(status.lines[2].empty());
    }
    // The return value tells the caller whether to go on: true in the cases above, false once the
    // regeneration has been aborted.
    run->abort();
    EXPECT_FALSE(task.progress(1, 2));
    // Constructing the task without a regeneration is accepted; the missing pointer is reported
    // only when progress needs it.
    RestSurfaceGenerationTask orphan(nullptr, 1);
    EXPECT_THROW(orphan.progress(1, 2), NullPointerException);
}
