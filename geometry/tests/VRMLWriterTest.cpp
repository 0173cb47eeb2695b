/*
 * Checks the bytes that VRMLWriter puts into an in-memory output against golden files, once for
 * two facets and once for an empty world. The helper written() runs a whole begin, addFacets, end
 * cycle and returns the bytes; the test then drives one writer through two cycles on the same
 * output.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "geometry/VRMLWriter.h"
#include "geometry/tests/FacetTestSupport.h"

using facettest::makeFacet;
using facettest::MemoryOutput;

namespace {

std::string readData(const char* name) {
    std::ifstream in(std::string(QOR_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string written(const std::vector<Facet>& facets) {
    MemoryOutput out(false);
    VRMLWriter writer(&out);
    EXPECT_TRUE(writer.begin());
    if (!facets.empty()) {
        // One facet first and the rest in a second call, to show that batching leaves no trace in
        // the bytes; with a single facet the second count is 0.
        EXPECT_TRUE(writer.addFacets(facets.data(), 1));
        EXPECT_TRUE(writer.addFacets(facets.data() + 1, facets.size() - 1));
    }
    EXPECT_TRUE(writer.end());
    EXPECT_EQ(out.flushes, 0);  // the output itself is never synced
    return out.bytes;
}

}  // namespace

TEST(VRMLWriterTest, GoldenWorlds) {
    std::vector<Facet> two = {makeFacet(0, 0, 0, 1, 0, 0, 0, 1, 0),
                              makeFacet(-5e-10f, 0.1f, 2, 1234567, -3.5f, 2, 0.25f, 1e-5f, 2)};
    std::string golden = readData("two-facets.wrl");
    // A file that cannot be opened reads as an empty string, so the test stops here before
    // comparing against nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(written(two), golden);

    std::string empty = readData("empty.wrl");
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(written({}), empty);

    // A second world in the same output starts counting again.
    MemoryOutput out(false);
    VRMLWriter writer(&out);
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.addFacets(two.data(), 2));
    ASSERT_TRUE(writer.end());
    ASSERT_TRUE(writer.begin());
    EXPECT_EQ(writer.getFacetCount(), 0u);
    ASSERT_TRUE(writer.end());
    EXPECT_EQ(out.bytes, golden + empty);

    VRMLWriter none(nullptr);
    EXPECT_FALSE(none.begin());
}
