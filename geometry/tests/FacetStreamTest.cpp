/*
 * Tests the path of triangle facets from a source to a sink: raw triangles turned into facets with
 * normals, streams that forward or buffer them, and containers that store them in blocks. The
 * streams are driven by hand with a recording sink at the end, and the logged calls and batch
 * sizes are compared with exact lists, so both order and batch boundaries are pinned. Batch sizes
 * differ by class, and the facet counts are chosen to leave a partial batch or to land on a
 * boundary. Buffering streams hold back a remainder until flush or end, so the expectations before
 * and after that call differ. Every test builds its own objects, so nothing carries over from one
 * to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "geometry/BufferedFacetStream.h"
#include "geometry/ColorToColorlessFacetStreamBinder.h"
#include "geometry/FacetContainer.h"
#include "geometry/FacetStreamFilter.h"
#include "geometry/tests/FacetTestSupport.h"

using facettest::makeFacet;
using facettest::makeMesh;
using facettest::RecordingSink;

namespace {

// Logs what reaches it and accepts everything. Facet batches go into their own list of sizes
// rather than into the call log, so a test can compare batch boundaries alone.
class RecordingColorSink final : public ColorFacetStream {
public:
    bool begin() override {
        calls.push_back("begin");
        return true;
    }
    bool setFacetCount(size_t) override {
        calls.push_back("count");
        return true;
    }
    bool addColorFacets(const ColorFacet* added, size_t count) override {
        batches.push_back(count);
        // Copies the facets, because the pointer belongs to the sender, which may reuse its buffer
        // once the call returns.
        facets.insert(facets.end(), added, added + count);
        return true;
    }
    bool progress(double) override {
        calls.push_back("progress");
        return true;
    }
    bool setBoundingBox(const BoundingBox3D&) override {
        calls.push_back("box");
        return true;
    }
    bool end() override {
        calls.push_back("end");
        return true;
    }

    std::vector<std::string> calls;
    std::vector<size_t> batches;
    std::vector<ColorFacet> facets;
};

// Builds 9 floats per triangle, three corners of x, y, z. Triangle i starts at x = i, so a
// position identifies its triangle. The edges (2, 0, 0) and (0, 0, 3) have the cross product (0,
// -6, 0), which gives the unit normal noted below.
std::vector<float> triangleSoup(size_t count) {
    std::vector<float> soup;
    for (size_t i = 0; i < count; ++i) {
        float x = float(i);
        float t[9] = {x, 0, 0, x + 2, 0, 0, x, 0, 3};  // normal (0, -1, 0)
        soup.insert(soup.end(), t, t + 9);
    }
    return soup;
}

std::vector<ColorFacet> colorMesh(size_t count) {
    std::vector<ColorFacet> mesh;
    for (const Facet& facet : makeMesh(count)) {
        // The size before the push is the facet's index, so colours run 0, 1, 2 and so on, and a
        // colour found in the sink tells which facet arrived there.
        mesh.push_back(ColorFacet{uint32_t(mesh.size()), facet});
    }
    return mesh;
}

}  // namespace

TEST(FacetStreamTest, TrianglesReachTheSinkInBatchesOf1024) {
    RecordingSink sink;
    std::vector<float> soup = triangleSoup(2500);
    EXPECT_TRUE(sink.addTriangles(soup.data(), 2500));
    // 2500 = 2 * 1024 + 452. The remainder goes out within the same call, with no flush or end
    // needed.
    EXPECT_EQ(sink.batches, (std::vector<size_t>{1024, 1024, 452}));
    ASSERT_EQ(sink.facets.size(), 2500u);
    const Facet& last = sink.facets.back();
    for (const FacetVertex& v : last.vertices) {
        EXPECT_EQ(v.normal[0], 0.0f);
        EXPECT_EQ(v.normal[1], -1.0f);
        EXPECT_EQ(v.normal[2], 0.0f);
    }
    // The last triangle has index 2499 and its second corner lies 2 further along x, hence 2501.
    EXPECT_EQ(last.vertices[1].position[0], 2501.0f);

    RecordingSink empty;
    // A null pointer is accepted with a count of zero, and the sink sees no call at all, not even
    // an empty batch.
    EXPECT_TRUE(empty.addTriangles(nullptr, 0));
    EXPECT_TRUE(empty.calls.empty());
}

TEST(FacetStreamTest, DegenerateTriangleGetsTheZeroNormal) {
    RecordingSink sink;
    // Three equal corners give a cross product of length zero. Dividing by that length would yield
    // NaN, which compares unequal to 0 and would fail the checks below.
    const float same[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    ASSERT_TRUE(sink.addTriangles(same, 1));
    for (const FacetVertex& v : sink.facets[0].vertices) {
        EXPECT_EQ(v.normal[0], 0.0f);
        EXPECT_EQ(v.normal[1], 0.0f);
        EXPECT_EQ(v.normal[2], 0.0f);
    }
}

TEST(FacetStreamTest, FalseFromTheSinkStopsTheConversion) {
    RecordingSink sink;
    sink.failAtBatch = 1;
    std::vector<float> soup = triangleSoup(3000);
    EXPECT_FALSE(sink.addTriangles(soup.data(), 3000));
    // The refused batch is still logged, but the 1976 triangles after it are never offered.
    EXPECT_EQ(sink.batches, (std::vector<size_t>{1024}));
}

TEST(FacetStreamTest, IndexedTrianglesTakeTheirPositionsByIndex) {
    const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The second triangle takes points 0, 3, 1, so its middle corner is (0, 0, 1). An
    // implementation that read the points in sequence would fail on it.
    const uint16_t triangles[] = {0, 1, 2, 0, 3, 1};
    RecordingSink sink;
    ASSERT_TRUE(sink.addIndexedTriangles(&points[0][0], 4, triangles, 2));
    ASSERT_EQ(sink.facets.size(), 2u);
    EXPECT_EQ(sink.facets[0].vertices[2].normal[2], 1.0f);
    EXPECT_EQ(sink.facets[1].vertices[1].position[2], 1.0f);
    EXPECT_EQ(sink.facets[1].vertices[0].normal[1], 1.0f);  // (0,0,1) x (1,0,0)

    // An index beyond the points refuses the call before anything is sent.
    const uint16_t outside[] = {0, 1, 2, 0, 1, 4};
    // Only the very last index is out of range (4 points allow 0 to 3). The first triangle is
    // valid, so an empty log shows that all indices are checked before any facet is sent.
    RecordingSink refused;
    EXPECT_FALSE(refused.addIndexedTriangles(&points[0][0], 4, outside, 2));
    EXPECT_TRUE(refused.calls.empty());
}

TEST(FacetStreamTest, FilterForwardsAndConvertsTrianglesItself) {
    RecordingSink sink;
    FacetStreamFilter filter(&sink);
    std::vector<float> soup = triangleSoup(3);
    EXPECT_TRUE(filter.begin());
    EXPECT_TRUE(filter.setFacetCount(3));
    EXPECT_TRUE(filter.addTriangles(soup.data(), 3));
    EXPECT_TRUE(filter.progress(0.5));
    EXPECT_TRUE(filter.setBoundingBox(BoundingBox3D()));
    // Makes the sink refuse at end, so the result checked next can only come from the sink and not
    // from a constant true in the filter.
    sink.endResult = false;
    EXPECT_FALSE(filter.end());
    // The sink logs "add 3" because the filter has already turned the triangles into facets.
    // Progress is missing here since the sink keeps it in a separate list.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin", "count 3", "add 3", "box", "end"}));
    EXPECT_EQ(sink.progressReports, (std::vector<double>{0.5}));

    // A filter can be built without a target; the failure comes on first use, as an exception
    // rather than a false result.
    FacetStreamFilter empty;
    EXPECT_THROW(empty.begin(), NullPointerException);
    ColorFacetStreamFilter emptyColor;
    EXPECT_THROW(emptyColor.end(), NullPointerException);
}

TEST(FacetStreamTest, BinderPassesFullBlocksWithoutColour) {
    RecordingSink sink;
    ColorToColorlessFacetStreamBinder binder(&sink);
    std::vector<ColorFacet> mesh = colorMesh(4000);
    EXPECT_TRUE(binder.begin());
    EXPECT_TRUE(binder.setFacetCount(4000));
    EXPECT_TRUE(binder.progress(0.5));
    EXPECT_TRUE(binder.addColorFacets(mesh.data(), mesh.size()));
    // 4000 = 2 * 1820 + 360. Full blocks leave during the add, while the 360 left over wait in the
    // binder until end.
    EXPECT_EQ(sink.batches, (std::vector<size_t>{1820, 1820}));
    EXPECT_EQ(binder.getBufferedCount(), 360u);
    EXPECT_TRUE(binder.setBoundingBox(BoundingBox3D()));
    EXPECT_TRUE(binder.end());
    EXPECT_EQ(sink.batches, (std::vector<size_t>{1820, 1820, 360}));
    EXPECT_EQ(sink.calls.front(), "begin");
    EXPECT_EQ(sink.calls.back(), "end");
    // The facet count, progress and bounding box calls returned true to the caller but were not
    // passed on.
    EXPECT_EQ(sink.calls.size(), 5u);  // begin, three adds, end: nothing else arrives
    EXPECT_TRUE(sink.progressReports.empty());
    ASSERT_EQ(sink.facets.size(), 4000u);
    EXPECT_TRUE(facettest::samePositions(sink.facets[3999], mesh[3999].facet));

    ColorToColorlessFacetStreamBinder empty(nullptr);
    EXPECT_THROW(empty.begin(), NullPointerException);
}

TEST(FacetStreamTest, BufferedColourStreamPassesEveryFullBuffer) {
    RecordingColorSink sink;
    BufferedColorFacetStream buffered(&sink);
    std::vector<ColorFacet> mesh = colorMesh(2000);
    // Facets arrive one at a time, so the batch sizes below come from the buffer's capacity and
    // not from the caller's calls: 2000 = 2 * 862 + 276.
    for (const ColorFacet& facet : mesh) {
        ASSERT_TRUE(buffered.addColorFacets(&facet, 1));
    }
    EXPECT_EQ(sink.batches, (std::vector<size_t>{862, 862}));
    EXPECT_TRUE(buffered.end());
    EXPECT_EQ(sink.batches, (std::vector<size_t>{862, 862, 276}));
    ASSERT_EQ(sink.facets.size(), 2000u);
    // The colour equals the original index, so this shows that order and colour survive the
    // buffering.
    EXPECT_EQ(sink.facets[1999].color, 1999u);
}

TEST(FacetStreamTest, BufferedStreamBuffersBelowTheFreeRoomOnly) {
    RecordingSink sink;
    BufferedFacetStream buffered(&sink, 10);
    std::vector<Facet> mesh = makeMesh(20);
    ASSERT_TRUE(buffered.addFacets(mesh.data(), 3));
    ASSERT_TRUE(buffered.addFacets(mesh.data() + 3, 6));  // one less than the free room of 7
    EXPECT_TRUE(sink.batches.empty());
    ASSERT_TRUE(buffered.addFacets(mesh.data() + 9, 1));  // exactly the free room
    // One facet is not less than the free room of 1, so it is not buffered: the 9 waiting facets
    // go out first to keep the order, then the new one goes straight to the sink.
    EXPECT_EQ(sink.batches, (std::vector<size_t>{9, 1}));
    EXPECT_TRUE(buffered.end());
    EXPECT_EQ(sink.calls.back(), "end");
    EXPECT_EQ(sink.batches.size(), 2u);  // an empty buffer sends nothing at end

    // Triangles fill the buffer and go on when the next one finds it full.
    RecordingSink triangles;
    Triangulator triangulator(&triangles, 4);
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(triangulator.addTriangle(Vector3D(i, 0, 0), Vector3D(i + 1, 0, 0), Vector3D(i, 1, 0)));
    }
    EXPECT_EQ(triangles.batches, (std::vector<size_t>{4, 4}));
    EXPECT_TRUE(triangulator.flush());
    // The second flush finds nothing to send and still succeeds, so flushing twice adds no empty
    // batch.
    EXPECT_TRUE(triangulator.flush());
    EXPECT_EQ(triangles.batches, (std::vector<size_t>{4, 4, 1}));

    BufferedFacetStream empty(nullptr);
    // The missing target is reported even though nothing is buffered.
    EXPECT_THROW(empty.flush(), NullPointerException);
}

TEST(FacetStreamTest, BoxFacetsPointOutward) {
    RecordingSink sink;
    Triangulator triangulator(&sink);
    ASSERT_TRUE(triangulator.addBox(BoundingBox3D(Vector3D(1, 2, 3), Vector3D(2, 3, 4))));
    ASSERT_TRUE(triangulator.flush());
    ASSERT_EQ(sink.facets.size(), 12u);
    // One outward normal per side in the order the box emits them. Each side is two consecutive
    // triangles, so facet i belongs to entry i / 2; facets 4 and 5, for example, face +x.
    const Vector3D expected[6] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (size_t i = 0; i < 12; ++i) {
        const Facet& facet = sink.facets[i];
        Vector3D normal(facet.vertices[0].normal[0], facet.vertices[0].normal[1],
                        facet.vertices[0].normal[2]);
        EXPECT_EQ(normal, expected[i / 2]) << "facet " << i;
        // Away from the centre (1.5, 2.5, 3.5).
        Vector3D p(facet.vertices[0].position[0], facet.vertices[0].position[1],
                   facet.vertices[0].position[2]);
        // A corner on a side lies 0.5 from the centre along that side's outward normal, so the dot
        // product is positive. A normal pointing inward would make it negative.
        EXPECT_GT((p - Vector3D(1.5, 2.5, 3.5)).dot(normal), 0) << "facet " << i;
    }

    RecordingSink flat;
    Triangulator point(&flat);
    // A box of a single point still yields all 12 facets, each with coinciding corners.
    ASSERT_TRUE(point.addBox(BoundingBox3D(Vector3D(5, 5, 5))));
    ASSERT_TRUE(point.end());
    ASSERT_EQ(flat.facets.size(), 12u);
    for (const Facet& facet : flat.facets) {
        EXPECT_EQ(facet.vertices[1].normal[2], 1.0f);
        EXPECT_EQ(facet.vertices[2].position[0], 5.0f);
    }
    // Collinear points have no normal of their own, and triangleNormal falls back to (0, 0, 1).
    // This differs from addTriangles, which gives a degenerate triangle the zero normal.
    EXPECT_EQ(triangleNormal(Vector3D(), Vector3D(1, 0, 0), Vector3D(2, 0, 0)), Vector3D(0, 0, 1));
}

namespace {

// Keeps each pair of done and total in order and returns true so that the export goes on.
class RecordingListener : public ProgressListener {
public:
    bool progress(uint64_t done, uint64_t total, const std::u16string&) override {
        reports.emplace_back(done, total);
        return true;
    }
    std::vector<std::pair<uint64_t, uint64_t>> reports;
};

// Moves facets by 100 along x directly in the memory it is handed, and logs the size of each call.
// Normals stay as they are, since a translation does not change them.
class Shift final : public FacetModificationStream {
public:
    bool begin() override {
        calls.push_back("begin");
        return true;
    }
    bool modifyFacets(Facet* facets, size_t count) override {
        calls.push_back("modify " + std::to_string(count));
        for (size_t i = 0; i < count; ++i) {
            for (FacetVertex& v : facets[i].vertices) {
                v.position[0] += 100;
            }
        }
        return true;
    }
    bool end() override {
        calls.push_back("end");
        return true;
    }
    std::vector<std::string> calls;
};

// Lists the facet count of each block in order, so a test can compare the whole block layout at
// once.
std::vector<size_t> blockCounts(const PrimaryFacetContainer& container) {
    std::vector<size_t> counts;
    for (size_t i = 0; i < container.getBlockCount(); ++i) {
        counts.push_back(container.getBlock(i).getFacetCount());
    }
    return counts;
}

}  // namespace

TEST(FacetContainerTest, FacetsFillBlocksOf2048) {
    PrimaryFacetContainer container;
    std::vector<Facet> mesh = makeMesh(6200);
    ASSERT_TRUE(container.addFacets(mesh.data(), 5000));
    EXPECT_EQ(blockCounts(container), (std::vector<size_t>{2048, 2048, 904}));
    ASSERT_TRUE(container.addFacets(mesh.data() + 5000, 1200));
    // The second add first tops up the partial block: 904 + 1144 = 2048, and the remaining 56 of
    // the 1200 open a new block.
    EXPECT_EQ(blockCounts(container), (std::vector<size_t>{2048, 2048, 2048, 56}));
    EXPECT_EQ(container.getFacetCount(), 6200u);
    container.addFacet(mesh[0]);
    EXPECT_EQ(blockCounts(container).back(), 57u);

    RecordingSink sink;
    ASSERT_TRUE(container.exportTo(sink, nullptr));
    ASSERT_EQ(sink.facets.size(), 6201u);
    // Facet 5000 is the first of the second add and sits inside the third block, so this checks
    // the seam between the two adds.
    EXPECT_TRUE(facettest::samePositions(sink.facets[5000], mesh[5000]));
    EXPECT_TRUE(facettest::samePositions(sink.facets[6200], mesh[0]));

    container.clear();
    EXPECT_EQ(container.getFacetCount(), 0u);
    container.addFacet(mesh[1]);
    // After clear, filling starts again in a first block, with no old blocks left in front of it.
    EXPECT_EQ(blockCounts(container), (std::vector<size_t>{1}));
}

TEST(FacetContainerTest, ExportReportsProgressBeforeEachBlockAndAtTheEnd) {
    PrimaryFacetContainer container;
    for (const Facet& facet : makeMesh(4096)) {
        container.addFacet(facet);
    }
    RecordingSink sink;
    RecordingListener listener;
    ASSERT_TRUE(container.exportTo(sink, &listener));
    // Done counts the facets already sent: 0 before the first block, 2048 before the second, and
    // the total once after the last.
    EXPECT_EQ(listener.reports,
              (std::vector<std::pair<uint64_t, uint64_t>>{{0, 4096}, {2048, 4096}, {4096, 4096}}));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin", "add 2048", "add 2048", "end"}));

    PrimaryFacetContainer empty;
    RecordingSink emptySink;
    RecordingListener emptyListener;
    ASSERT_TRUE(empty.exportTo(emptySink, &emptyListener));
    EXPECT_EQ(emptySink.calls, (std::vector<std::string>{"begin", "end"}));
    // Without blocks only the final report remains, with a total of 0, so a listener that computes
    // a fraction must expect a zero divisor.
    EXPECT_EQ(emptyListener.reports, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));

    RecordingSink failing;
    failing.failAtBatch = 1;
    EXPECT_FALSE(container.exportTo(failing, nullptr));
    // A refused block ends the export at once: the second block is not sent and the sink gets no
    // end call.
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"begin", "add 2048"}));
}

TEST(FacetContainerTest, ModificationRewritesEveryBlockInPlace) {
    PrimaryFacetContainer container;
    std::vector<Facet> mesh = makeMesh(3000);
    ASSERT_TRUE(container.addFacets(mesh.data(), mesh.size()));
    Shift shift;
    ASSERT_TRUE(container.modifyWith(shift));
    EXPECT_EQ(shift.calls, (std::vector<std::string>{"begin", "modify 2048", "modify 952", "end"}));
    // Facet 951 of block 1 is facet 2048 + 951 = 2999 overall, the last one. Reading it from the
    // container shows that the stored facets themselves changed.
    EXPECT_EQ(container.getBlock(1).getFacets()[951].vertices[2].position[0],
              mesh[2999].vertices[2].position[0] + 100);

    PrimaryFacetContainer empty;
    Shift none;
    ASSERT_TRUE(empty.modifyWith(none));
    // Begin and end are called even when there is no block to modify.
    EXPECT_EQ(none.calls, (std::vector<std::string>{"begin", "end"}));
}

TEST(FacetContainerTest, SecondaryContainerRefusesWhatDoesNotFit) {
    SecondaryFacetContainer block;
    std::vector<Facet> mesh = makeMesh(2048);
    ASSERT_TRUE(block.addFacets(mesh.data(), 2040));
    EXPECT_TRUE(block.begin());
    // 2040 + 9 exceeds the 2048 that fit, and the add is refused as a whole: the count stays at
    // 2040 instead of taking the first 8.
    EXPECT_FALSE(block.addFacets(mesh.data(), 9));
    EXPECT_EQ(block.getFacetCount(), 2040u);
    EXPECT_TRUE(block.addFacets(mesh.data(), 8));
    // Here begin tells whether there is room: true at 2040 facets, false at 2048, and true again
    // after clear. It does not empty the container, as the count after the earlier call shows.
    EXPECT_FALSE(block.begin());
    EXPECT_FALSE(block.reserved9());

    RecordingSink sink;
    ASSERT_TRUE(block.exportTo(sink, nullptr));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin", "add 2048", "end"}));
    block.clear();
    EXPECT_EQ(block.getFacetCount(), 0u);
    EXPECT_TRUE(block.begin());
}
