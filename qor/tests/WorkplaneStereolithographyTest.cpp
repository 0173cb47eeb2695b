/*
 * Checks the conversion of an STL file into a binary one whose corners are moved by a matrix. Each
 * test writes its sources into a temporary folder and runs transformSTL on a Regenerate built from
 * the fixture's operation. It then reads the target back, either as corner coordinates or, after a
 * refusal, as the bytes that must still be there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/CodePage.h"
#include "geometry/Matrix4x4.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/STLCorners.h"
#include "testsupport/TestEnvironment.h"

namespace {

class WorkplaneStereolithographyTest : public HostOperationTest {
protected:
    std::string write(const std::string& name, const std::string& content) {
        const auto path = (folder / name).string();
        // Binary mode keeps line ends and zero bytes exactly as given. The temporary stream closes
        // at the end of this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    qortest::TempFolder folder;
};

}  // namespace

// A text STL chosen by the user reaches the kernel as a binary STL in the
// work plane, not as an empty or garbage part.
TEST_F(WorkplaneStereolithographyTest, TextFileBecomesBinaryInTheWorkPlane) {
    const std::string source = write("external.stl",
                                     "solid part\n"
                                     " facet normal 0 0 1\n  outer loop\n"
                                     "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
                                     "  endloop\n endfacet\n"
                                     " facet normal 0 0 1\n  outer loop\n"
                                     "   vertex 1 0 0.5\n   vertex 1 1 0.5\n   vertex 0 1 0.5\n"
                                     "  endloop\n endfacet\n"
                                     "endsolid part\n");
    const std::string target = (folder / "part7.stl").string();
    // A quarter turn about Z, then moved by (10, 20, 30).
    Matrix4x4 plane = Matrix4x4::identity();
    // The matrix is stored row by row with the shift at 3, 7 and 11, so (x, y, z) becomes (10 - y,
    // 20 + x, 30 + z). The corner (1, 1, 0.5) thus lands at (9, 21, 30.5).
    plane.m[0] = 0;
    plane.m[1] = -1;
    plane.m[4] = 1;
    plane.m[5] = 0;
    plane.m[3] = 10;
    plane.m[7] = 20;
    plane.m[11] = 30;

    Regenerate regeneration{OperationSnapshot(operation())};
    ASSERT_TRUE(regeneration.transformSTL(toWide(source), toWide(target), plane));
    const std::vector<float> expected = {10, 20, 30,    10, 21, 30,    9, 20, 30,
                                         10, 21, 30.5f, 9,  21, 30.5f, 9, 20, 30.5f};
    const std::vector<float> corners = readSTLCorners(target);
    ASSERT_EQ(corners.size(), expected.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i], expected[i], 1e-5) << i;
    }
}

TEST_F(WorkplaneStereolithographyTest, UnreadableSourcesLeaveTheTargetAlone) {
    const std::string target = write("part7.stl", "kept");
    // In the binary layout, 80 header bytes and a four-byte count of zero are followed by 30 stray
    // bytes, fewer than the 50 of one facet record.
    const std::string broken = write("broken.stl", std::string(84, '\0') + std::string(30, 'x'));
    // The text breaks off inside a loop, at a vertex with only two coordinates.
    const std::string badText =
        write("bad.stl", "solid part\n facet normal 0 0 1\n  outer loop\n vertex 0 0\n");
    Regenerate regeneration{OperationSnapshot(operation())};
    for (const std::string& source : {broken, badText, (folder / "missing.stl").string()}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(regeneration.transformSTL(toWide(source), toWide(target), Matrix4x4::identity()));
        EXPECT_EQ(qortest::readFile(target), "kept");
    }
}
