/*
 * Drives MastercamTriangulator against a simulated Mastercam host and checks what comes out: the
 * coloured facets, the answer code, the error texts, the progress and the bounding box. The
 * fixture creates an operation, the tests attach faces or surfaces to it as drive or check
 * geometry, and triangulate() sends the facets to a Sink or an STL writer. A Recorder, derived
 * from the triangulator, keeps what would otherwise be reported. Geometry and injected faults live
 * in the host, so they must be in place before a run starts. SolidSurfaceCache is tested against
 * the same host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/FacetStreamFilter.h"
#include "geometry/TriangleNormal.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MastercamTriangulator.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/mastercam/SolidSurfaceCache.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Surfaces.h"
#include "testsupport/TestEnvironment.h"

using mastercam::DB_LIST_ENT;
namespace control = mastercam::control;

namespace {

// Four corners counterclockwise seen from +z, cut along the diagonal from corner 0 to corner 2, so
// both triangles have the normal (0, 0, 1). square(5) spans x and y from 0 to 1 at height 5 and
// gives two facets.
control::MeshSpec square(float z, float x0 = 0, float size = 1) {
    const float x1 = x0 + size;
    return {{x0, 0, z, x1, 0, z, x1, size, z, x0, size, z}, {0, 1, 2, 0, 2, 3}};
}

// Keeps what reaches it; refuses begin or facets when asked.
class Sink final : public ColorFacetStream {
public:
    bool begin() override { return acceptBegin; }
    // The facets are stored before the answer is given, so a refused batch still shows up in
    // facetsIn and in batches.
    bool addColorFacets(const ColorFacet* facets, size_t count) override {
        ++batches;
        facetsIn.insert(facetsIn.end(), facets, facets + count);
        return acceptFacets;
    }
    // The assignment is also the answer: end() succeeds and leaves a mark that stays set over
    // later runs into the same sink.
    bool end() override { return ended = true; }

    std::vector<ColorFacet> facetsIn;
    size_t batches = 0;
    bool acceptBegin = true;
    bool acceptFacets = true;
    bool ended = false;
};

// Overrides the reporting hooks so that a run leaves its messages, progress and completion in
// fields. Nothing here is reset between runs: a test that runs twice clears errors itself.
class Recorder : public MastercamTriangulator {
public:
    std::vector<std::string> errors;
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    BoundingBox3D completedBox;
    int completions = 0;
    uint32_t completedDrive = 0;

protected:
    void reportError(const std::u16string& message) override { errors.push_back(toUTF8(message)); }
    void reportCompletion(const BoundingBox3D& box, uint32_t drive) override {
        ++completions;
        completedBox = box;
        completedDrive = drive;
    }
    void reportProgress(uint32_t done, uint32_t total) override { progress.emplace_back(done, total); }
};

class MastercamTriangulatorTest : public ::testing::Test {
public:
    // The locale comes first, as the error texts compared below are those of the built-in table.
    // The operation must exist before its number is handed to the triangulator.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        opId = newOperation();
        MasterCam::beginSession();
        triangulator.operationId = static_cast<uint32_t>(opId);
        triangulator.tolerance = 0.01;
    }
    // The session and the operation table outlive a single test, so both are renewed here. The
    // host member is destroyed after TearDown, so it is still in place for these calls.
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    static int32_t newOperation() {
        mastercam::operation record;
        // All bytes are zeroed so that the opcode is the one field that is set and no stray value
        // reaches the host.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        return control::addOperation(record);
    }
    // The surface road runs when the preference is off.
    void useSurfaceRoad() {
        // The preference is read from the registry, so a test has to write it before it calls
        // triangulate().
        RegistryKey key =
            RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\options",
                              RegistryKey::kWrite, RegistryKey::kDefaultView);
        key.setInteger(u"use solid triangulation", 0);
    }
    // A solid of the faces as the operation's drive (or check) faces.
    std::vector<int32_t> addFaces(const std::vector<control::MeshSpec>& faces, bool check) {
        DB_LIST_ENT* solid = control::addSolid(faces);
        std::vector<int32_t> tags = control::solidFaces(solid);
        std::vector<mastercam::sld_face_ref> refs;
        for (int32_t tag : tags) {
            refs.push_back({tag, static_cast<int16_t>(check ? 2 : 0), 0});
        }
        control::addFaceSelection(opId, solid, refs);
        return tags;
    }

    qortest::TempFolder folder;
    // Declared before the triangulator, so the host is constructed first and destroyed after it.
    control::HostScope host;
    int32_t opId = 0;
    Recorder triangulator;
    Sink sink;
};

TEST_F(MastercamTriangulatorTest, NoTriangleAnswersOneAfterEveryStep) {
    // An operation without geometry is no error: the answer is 1, yet the stream is ended and the
    // completion is reported.
    EXPECT_EQ(triangulator.triangulate(&sink), 1);
    EXPECT_TRUE(sink.ended);
    EXPECT_EQ(triangulator.completions, 1);

    control::addToolpathGeometry(opId, control::addSurface({}), false);
    addFaces({{}}, false);
    EXPECT_EQ(triangulator.triangulate(&sink), 1);
    // The first run had no items, so the 2 stands for the surface without triangles and the face
    // without triangles. Both are counted silently, without an error text.
    EXPECT_EQ(triangulator.emptyCount, 2u);
    EXPECT_TRUE(triangulator.errors.empty());
    EXPECT_EQ(triangulator.triangulate(static_cast<ColorFacetStream*>(nullptr)), 1);
}

TEST_F(MastercamTriangulatorTest, FlatFacesGiveOneLevelEach) {
    // Three level squares and one sloped triangle. The heights 5 and 5.000005 are close enough to
    // share one level, and the first value, 5.0, is the one kept.
    addFaces({square(5), square(5.000005f), square(6), {{0, 0, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 2}}}, false);
    ASSERT_EQ(triangulator.triangulate(&sink), 0);
    EXPECT_EQ(triangulator.zLevels, (std::vector<double>{5.0, 6.0}));  // the sloped face adds none
    // Three squares of two triangles each plus the single sloped one: 3 * 2 + 1 = 7.
    ASSERT_EQ(sink.facetsIn.size(), 7u);
    EXPECT_EQ(triangulator.progress.back(), (std::pair<uint32_t, uint32_t>{4, 4}));
    EXPECT_EQ(triangulator.completedDrive, 4u);
    EXPECT_EQ(triangulator.getBoundingBox().maximum, Vector3D(1, 1, 6));
    // The squares start at z = 5, so the minimum of 0 comes from the sloped triangle: a face
    // without a level still widens the box.
    EXPECT_EQ(triangulator.completedBox.minimum, Vector3D(0, 0, 0));
}

TEST_F(MastercamTriangulatorTest, NormalsColoursTransformsAndSkipping) {
    // A degenerate triangle, a drive square and a check square.
    control::addToolpathGeometry(opId, control::addSurface({{0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 1, 2}}), false);
    addFaces({square(1)}, false);
    addFaces({square(2)}, true);
    triangulator.firstTransform = Matrix4x4::translation(Vector3D(10, 0, 0));
    triangulator.secondTransform = Matrix4x4::scaling(2);
    ASSERT_EQ(triangulator.triangulate(&sink), 0);
    ASSERT_EQ(sink.facetsIn.size(), 5u);
    // Faces first, then entities; drive before check.
    EXPECT_EQ(sink.facetsIn[0].color, 1u);
    // The first transform acts first: x = 0 moves to 10 and is then doubled to 20. In the opposite
    // order it would be 0 * 2 + 10 = 10.
    EXPECT_EQ(sink.facetsIn[0].facet.vertices[0].position[0], 20.0f);
    EXPECT_EQ(sink.facetsIn[0].facet.vertices[0].position[2], 2.0f);
    // The scaling by 2 does not lengthen the normal; it is a unit vector after the transforms.
    EXPECT_EQ(sink.facetsIn[0].facet.vertices[2].normal[2], 1.0f);
    const ColorFacet& degenerate = sink.facetsIn[2];
    EXPECT_EQ(degenerate.color, 1u);
    // The three corners lie on one line, so the cross product gives no direction. Such a facet is
    // still delivered, with (0, 0, 1) as its normal.
    EXPECT_EQ(degenerate.facet.vertices[1].normal[0], 0.0f);
    EXPECT_EQ(degenerate.facet.vertices[1].normal[2], 1.0f);
    EXPECT_EQ(sink.facetsIn[3].color, 0u);
    // The box stays in host coordinates.
    EXPECT_EQ(triangulator.getBoundingBox().maximum, Vector3D(2, 2, 2));

    // A fresh sink, since the other one still holds the five facets of the first run. Without the
    // drive geometry just the two triangles of the check square remain.
    Sink only;
    triangulator.skipDrive = true;
    ASSERT_EQ(triangulator.triangulate(&only), 0);
    ASSERT_EQ(only.facetsIn.size(), 2u);
    for (const ColorFacet& facet : only.facetsIn) {
        EXPECT_EQ(facet.color, 0u);
    }
}

// Every facet, bit for bit, as each corner moved on its own gives it: shared
// points of a surface and the corners of a face, a tilted and scaled
// placement, signed zeros, a degenerate triangle, more than one buffer.
TEST_F(MastercamTriangulatorTest, FacetsEqualTheCornerByCornerComputation) {
    constexpr int kColumns = 31, kRows = 17;
    control::MeshSpec mesh;
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kColumns; ++i) {
            // Every fifth column has z = -0, and the first column alternates between 0 and -0 from
            // row to row. A computation that loses the sign of a zero is then noticed by the
            // comparison of bytes below.
            const float z = i % 5 == 0 ? -0.0f : static_cast<float>(std::sin(i * 0.7) * std::cos(j * 0.3));
            mesh.points.insert(mesh.points.end(),
                               {i == 0 ? (j % 2 == 0 ? 0.0f : -0.0f) : static_cast<float>(i) * 0.37f,
                                static_cast<float>(j) * 0.41f, z});
        }
    }
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            // A row holds kColumns + 1 = 32 points, so the cell at i = 0, j = 1 has a = 32, b =
            // 33, c = 64 and d = 65. Both triangles share the diagonal from a to d.
            const int32_t a = j * (kColumns + 1) + i, b = a + 1, c = a + kColumns + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
    // The points 32, 33 and 33: two equal corners make a triangle without area. With it the mesh
    // has 31 * 17 * 2 + 1 = 1055 triangles.
    mesh.indices.insert(mesh.indices.end(), {kColumns + 1, kColumns + 2, kColumns + 2});
    const size_t count = mesh.indices.size() / 3;
    ASSERT_GT(count, BufferedColorFacetStream::kCapacity);
    // The same mesh goes in twice, as a drive face and as a check surface, so that both ways
    // through the triangulator must give the same geometry.
    addFaces({mesh}, false);
    control::addToolpathGeometry(opId, control::addSurface(mesh), true);
    Matrix4x4 tilt = Matrix4x4::identity();
    // A rotation about the x axis: 0.8 * 0.8 + 0.6 * 0.6 = 1, so it tilts the mesh without
    // changing lengths.
    tilt.set(1, 1, 0.8);
    tilt.set(2, 1, -0.6);
    tilt.set(1, 2, 0.6);
    tilt.set(2, 2, 0.8);
    triangulator.firstTransform = Matrix4x4::scaling(25.4);
    triangulator.secondTransform = Matrix4x4::translation(Vector3D(-3.5, 0.25, 7)) * tilt;
    ASSERT_EQ(triangulator.triangulate(&sink), 0);

    // The product applies the first transform first. The comparison is bit for bit, so the
    // expected values have to be computed from one combined matrix rather than by two separate
    // transformations.
    const Matrix4x4 transform = triangulator.secondTransform * triangulator.firstTransform;
    ASSERT_EQ(sink.facetsIn.size(), 2 * count);
    size_t mismatches = 0;
    for (size_t f = 0; f < 2 * count; ++f) {
        // The first count facets come from the face and the next count from the surface; the
        // remainder finds the triangle of the mesh for both halves.
        const size_t t = f % count;
        double p[3][3];
        float position[3][3];
        for (size_t c = 0; c < 3; ++c) {
            const float* corner = &mesh.points[3 * static_cast<size_t>(mesh.indices[3 * t + c])];
            const Vector3D moved = transform.transform(Vector3D(corner[0], corner[1], corner[2]));
            p[c][0] = moved.x;
            p[c][1] = moved.y;
            p[c][2] = moved.z;
            for (size_t k = 0; k < 3; ++k) {
                // The stored position is rounded to float, while the normal below is computed from
                // the unrounded doubles. Using the rounded corners for it could change its last
                // bits.
                position[c][k] = static_cast<float>(p[c][k]);
            }
        }
        double n[3];
        triangleCross(p[0], p[1], p[2], n);
        toUnitNormal(n);
        const float normal[3] = {static_cast<float>(n[0]), static_cast<float>(n[1]),
                                 static_cast<float>(n[2])};
        ColorFacet expected;
        expected.color = f < count ? 1 : 0;  // the face drives, the surface checks
        expected.facet.set(normal, position[0], position[1], position[2]);
        // Comparing bytes tells -0 from 0, which == would treat as equal. Each mismatch adds 1, so
        // a failure reports how many facets differ.
        mismatches += std::memcmp(&expected, &sink.facetsIn[f], sizeof expected) != 0;
    }
    EXPECT_EQ(mismatches, 0u);
    // A division rounded up: a last buffer that is only partly filled still counts as one batch.
    EXPECT_EQ(sink.batches,
              (2 * count + BufferedColorFacetStream::kCapacity - 1) / BufferedColorFacetStream::kCapacity);
    EXPECT_TRUE(triangulator.zLevels.empty());
    // The box in host coordinates keeps the first of equal values: the 0 of
    // the first corner, not a -0 that comes later.
    EXPECT_FALSE(std::signbit(triangulator.getBoundingBox().minimum.x));
    // The same float product as for the last column of the mesh, widened afterwards, so exact
    // equality can be expected.
    EXPECT_EQ(triangulator.getBoundingBox().maximum.x, static_cast<double>(kColumns * 0.37f));
}

TEST_F(MastercamTriangulatorTest, SurfaceRoadFailures) {
    useSurfaceRoad();
    // A corner at 2e12 is beyond what the triangulator accepts as a coordinate.
    DB_LIST_ENT* far = control::addSurface({{0, 0, 0, 2e12f, 0, 0, 0, 1, 0}, {0, 1, 2}});
    control::addToolpathGeometry(opId, far, false);
    const std::string number = std::to_string(control::findEntity(far)->number);
    EXPECT_EQ(triangulator.triangulate(&sink), 1);
    ASSERT_EQ(triangulator.errors.size(), 1u);
    EXPECT_EQ(triangulator.errors[0], "Invalid triangulation for surface " + number + ".");
    // Unlike a run that merely finds no triangles, a failed run reports no completion. The
    // temporary files of the host must be gone all the same.
    EXPECT_EQ(triangulator.completions, 0);
    EXPECT_EQ(mastercam::sld_count_temp_file(), 0);

    triangulator.errors.clear();
    // The operation still holds the far surface. The fault strikes while the triangles are
    // generated, before their coordinates are looked at, so the other message appears.
    control::injectFault("generate_surf_triangles");
    EXPECT_EQ(triangulator.triangulate(&sink), 1);
    EXPECT_EQ(triangulator.errors, (std::vector<std::string>{"Failed to triangulate surface " + number +
                                                             ". Please restart Mastercam."}));
}

TEST_F(MastercamTriangulatorTest, BrokenHostAnswersFailTheRun) {
    useSurfaceRoad();
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    struct Case {
        DB_LIST_ENT* entity;
        bool invalidMessage;
    } cases[] = {
        {control::addSurface({points, {-1, -1, -1}}), false},  // no index at all
        {control::addSurface({points, {0, 1, 3}}), true},      // an index beyond the points
        {control::addSolid({square(0)}), false},               // a whole solid is no surface
    };
    for (const Case& c : cases) {
        // Each case gets its own operation; otherwise the broken entity of the case before would
        // be triangulated again.
        triangulator.operationId = static_cast<uint32_t>(newOperation());
        control::addToolpathGeometry(static_cast<int32_t>(triangulator.operationId), c.entity, false);
        triangulator.errors.clear();
        EXPECT_EQ(triangulator.triangulate(&sink), 1);
        // With three points the valid indices are 0 to 2. Index 3 is reported as an invalid
        // triangulation, while the other two cases fail the run without a text.
        EXPECT_EQ(triangulator.errors.size(), c.invalidMessage ? 1u : 0u);
    }
}

TEST_F(MastercamTriangulatorTest, FaceRoadFailuresAndRefusingStreams) {
    // A large negative coordinate is refused just like a large positive one, here by the road that
    // works on faces and names the tag.
    std::vector<int32_t> tags = addFaces({{{0, 0, 0, 1, 0, 0, 0, 1, -3e12f}, {0, 1, 2}}}, false);
    EXPECT_EQ(triangulator.triangulate(&sink), 1);
    EXPECT_EQ(triangulator.errors, (std::vector<std::string>{"Invalid triangulation for solid tag " +
                                                             std::to_string(tags[0]) + "."}));
    triangulator.errors.clear();
    control::injectFault("PsGenerateTriangles");
    EXPECT_EQ(triangulator.triangulate(&sink), 1);
    EXPECT_EQ(triangulator.errors,
              (std::vector<std::string>{"Failed to triangulate solid tag " + std::to_string(tags[0]) +
                                        ". Please restart Mastercam."}));

    // The faulty face stays selected in the old operation, so a new one is needed. Both opId,
    // which addFaces uses, and the triangulator's number have to change.
    triangulator.operationId = static_cast<uint32_t>(opId = newOperation());
    addFaces({square(0)}, false);
    Sink refusing;
    refusing.acceptBegin = false;
    EXPECT_EQ(triangulator.triangulate(&refusing), 1);
    EXPECT_TRUE(refusing.facetsIn.empty());
    refusing.acceptBegin = true;
    refusing.acceptFacets = false;
    EXPECT_EQ(triangulator.triangulate(&refusing), 1);
    // After a refused batch the stream is not ended, so a receiver cannot take the partial result
    // for a complete one.
    EXPECT_FALSE(refusing.ended);
}

TEST_F(MastercamTriangulatorTest, CountingFormsReportEveryItem) {
    // Outside a run there is no stream: each item fails, and still counts.
    DB_LIST_ENT* surface = control::addSurface(square(0));
    std::vector<int32_t> tags = addFaces({square(1)}, false);
    uint32_t done = 0;
    EXPECT_FALSE(triangulator.triangulateSurface(control::findEntity(surface), false, done, 2));
    EXPECT_FALSE(triangulator.triangulateSolidFace(tags[0], false, done, 2));
    // The counter done is carried from call to call: the surface raises it to 1 and the face to 2,
    // although both calls answer false.
    EXPECT_EQ(triangulator.progress, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {2, 2}}));
}

TEST_F(MastercamTriangulatorTest, SolidSurfaceCacheCountsTheFacesOfEachSolid) {
    DB_LIST_ENT* three = control::addSolid({square(0), square(1), square(2)});
    DB_LIST_ENT* one = control::addSolid({square(3)});
    DB_LIST_ENT* surface = control::addSurface(square(4));
    mastercam::SolidSurfaceCache cache;
    // Three faces of the first solid and one of the second; the free surface is not among the
    // four.
    EXPECT_EQ(cache.fillSolidSurfaceCache(), 4);
    EXPECT_EQ(mastercam::globals().convert_solids_to_surfaces, 0);  // the switch is restored
    EXPECT_EQ(cache.countCachedFaces(*control::findEntity(three)), 3u);
    EXPECT_EQ(cache.countCachedFaces(*control::findEntity(one)), 1u);
    // A surface counts as one face although the cache holds nothing for it.
    EXPECT_EQ(cache.countCachedFaces(*control::findEntity(surface)), 1u);
    EXPECT_EQ(cache.fillSolidSurfaceCache(), 4);  // filled anew, not added to
    EXPECT_EQ(cache.size(), 4u);
    cache.clearSolidSurfaceCache();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.countCachedFaces(*control::findEntity(three)), 0u);
    EXPECT_EQ(mastercam::sld_count_temp_file(), 0);
}

// 100,000 triangles of one face reach a binary STL: every facet, positions of
// the values the host holds, in order.
TEST_F(MastercamTriangulatorTest, AHundredThousandTrianglesReachABinarySTL) {
    constexpr int kColumns = 250, kRows = 200;
    control::MeshSpec mesh;
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kColumns; ++i) {
            mesh.points.insert(mesh.points.end(),
                               {static_cast<float>(i) * 0.5f, static_cast<float>(j) * 0.5f,
                                static_cast<float>(std::sin(i * 0.1) * std::cos(j * 0.1))});
        }
    }
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            // 250 * 200 cells of two triangles each give the 100,000 facets, cut along the same
            // diagonal as in the grid above.
            const int32_t a = j * (kColumns + 1) + i, b = a + 1, c = a + kColumns + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
        }
    }
    addFaces({mesh}, false);
    const std::u16string path = toWide((folder / "part.stl").string());
    BinarySTLWriter writer(path);
    ASSERT_EQ(triangulator.triangulate(static_cast<ColorFacetStream*>(&writer)), 0);

    // The writer is still alive at this point, so the file must be complete as soon as
    // triangulate() returns.
    std::ifstream in(folder / "part.stl", std::ios::binary);
    // The extra parentheses round the first argument keep the line from being parsed as the
    // declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t count = mesh.indices.size() / 3;
    ASSERT_EQ(count, 100000u);
    // Asserted rather than expected, because the loop below reads records at computed offsets and
    // must not run past the end of a short file.
    ASSERT_EQ(bytes.size(), kBinarySTLHeaderSize + kBinarySTLRecordSize * count);
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 80, 4);
    EXPECT_EQ(stored, count);
    size_t mismatches = 0;
    for (size_t t = 0; t < count; ++t) {
        const char* record = bytes.data() + kBinarySTLHeaderSize + t * kBinarySTLRecordSize;
        for (size_t c = 0; c < 3; ++c) {
            const float* expected = &mesh.points[3 * static_cast<size_t>(mesh.indices[3 * t + c])];
            float written[3];
            // The corners follow the normal of 12 bytes, so corner 2 starts at 12 + 24 = 36.
            // Copying avoids reading floats from an unaligned address.
            std::memcpy(written, record + 12 + 12 * c, sizeof written);
            // Equal values; a -0 of the host may come out as +0.
            mismatches += written[0] != expected[0] || written[1] != expected[1] || written[2] != expected[2];
        }
        uint16_t attribute = 0;
        std::memcpy(&attribute, record + 48, 2);
        // The attribute behind the three corners carries the colour of the facet, which is 1 for
        // drive geometry.
        mismatches += attribute != 1 ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
