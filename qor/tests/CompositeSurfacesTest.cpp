/*
 * Checks fillet, silhouette and offset computations in two ways: by the calls they send to a
 * kernel library that records them, and by the geometry a real run returns. The recording tests
 * read the log through the fixture, which empties it at each reading, so each comparison covers
 * the calls made since the last one. The geometric tests write small box STL files into temporary
 * folders and measure the results against shapes worked out by hand. Each fixture creates the
 * application context before a test and destroys it after, as the computations find their kernel
 * through it. The last test needs neither, since it converts toolpath records to a boundary
 * directly.
 */
#include "qor/kernel/CompositeSurfaces.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/system/TempFiles.h"
#include "geometry/Boundary2D.h"
#include "geometry/BoundingBox2D.h"
#include "qor/ApplicationContext.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/kernel/TraceLog.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "testsupport/TestEnvironment.h"

namespace {

using Triangles = std::vector<std::array<double, 9>>;

// A box from the origin to (x, y, z) as ASCII STL.
void writeBox(const std::filesystem::path& path, double x, double y, double z) {
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order, so corner k
    // + 4 is corner k raised by z.
    const double p[8][3] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0},
                            {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    // Two triangles for each side of the box. With positive sizes their corners run anticlockwise
    // seen from outside: 0, 2, 1 faces down and 4, 5, 6 faces up. A new triangle has to keep this
    // order, because the normals are written as zero and say nothing about the outside.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::ofstream out(path);
    // A new stream takes the global locale, which could write a decimal comma or group digits; STL
    // needs plain numbers.
    out.imbue(std::locale::classic());
    out << "solid box\n";
    for (const auto& face : faces) {
        out << " facet normal 0 0 0\n  outer loop\n";
        for (int corner : face) {
            out << "   vertex " << p[corner][0] << ' ' << p[corner][1] << ' ' << p[corner][2] << '\n';
        }
        out << "  endloop\n endfacet\n";
    }
    out << "endsolid box\n";
}

// An axis-parallel square with corners at (from, from) and (to, to). It runs anticlockwise when
// from is less than to, which gives the positive signed area that the offset test relies on.
Boundary2D square(double from, double to) {
    Boundary2D boundary;
    const Vector2D corners[] = {{from, from}, {to, from}, {to, to}, {from, to}};
    for (int k = 0; k < 4; ++k) {
        // The remainder joins the last corner to the first: for k = 3 the line runs from (from,
        // to) back to (from, from), which closes the boundary.
        boundary.add(Boundary2D::getLine(corners[k], corners[(k + 1) % 4]));
    }
    return boundary;
}

// The corners of the box of a boundary, and its enclosed area.
::testing::AssertionResult isRectangle(const Boundary2D& boundary, Vector2D minimum, Vector2D maximum) {
    BoundingBox2D box = boundary.getBoundingBox();
    // The sign is dropped, so either turning sense passes. Comparing the area as well as the box
    // tells a rectangle from a shape that merely fills the same box, such as one with rounded
    // corners.
    double area = std::fabs(boundary.getSignedArea());
    double expected = (maximum.x - minimum.x) * (maximum.y - minimum.y);
    if ((box.minimum - minimum).length() > 1e-3 || (box.maximum - maximum).length() > 1e-3 ||
        std::fabs(area - expected) > 1e-3 || !boundary.isClosed(1e-6)) {
        return ::testing::AssertionFailure()
               << "box (" << box.minimum.x << ", " << box.minimum.y << ") - (" << box.maximum.x << ", "
               << box.maximum.y << "), area " << area << ", closed " << boundary.isClosed(1e-6);
    }
    return ::testing::AssertionSuccess();
}

// A fresh context for each test keeps settings such as the kernel folders from reaching the next
// one.
class CompositeSurfacesTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationContext::create(); }
    void TearDown() override { ApplicationContext::destroy(); }
};

// The calls the computations make, read from the recording kernel library,
// the operation numbers left out.
class CompositeSurfacesRecordingTest : public CompositeSurfacesTest {
protected:
    // Creates the context itself instead of calling the base, because the kernel folders have to
    // be set before a computation runs. Opening a library that is already loaded gives the same
    // copy of it, so the pointers fetched here reach the log that the computations fill.
    void SetUp() override {
        ApplicationContext::create().setKernelFolders({fromUTF8(QOR_RECORDING_KERNEL_FOLDER)});
        library_ = ::dlopen(QOR_RECORDING_KERNEL_FOLDER "/libXQKernel.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr);
        clear_ = reinterpret_cast<void (*)()>(::dlsym(library_, "recordingClear"));
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(library_, "recordingLog"));
        clear_();
    }
    void TearDown() override {
        ::dlclose(library_);
        // The base destroys the context that this fixture's own set-up created.
        CompositeSurfacesTest::TearDown();
    }
    // Returns the calls recorded since the last reading and empties the log, so a second call
    // straight after gives an empty string.
    std::string calls() {
        // The stream copies the text, so the log can be cleared before the lines are read.
        std::istringstream lines(log_());
        clear_();
        std::string log;
        for (std::string line; std::getline(lines, line);) {
            // Kept whole, since splitting the line into words would lose its indentation and its
            // first number.
            if (line.starts_with(' ')) {  // a contour's segment
                log += line + '\n';
                continue;
            }
            std::istringstream words(line);
            std::string word;
            words >> word;
            // Other records carry the operation number as their second word, which is read and
            // dropped: "loadSTL 7 0 /a.stl" becomes "loadSTL 0 /a.stl". The word after
            // createOperation is part of what the tests compare, so it stays.
            if (word != "createOperation") {
                std::string operation;
                words >> operation;
            }
            std::string rest;
            std::getline(words, rest);
            log += word + rest + '\n';
        }
        return log;
    }

private:
    void* library_ = nullptr;
    void (*clear_)() = nullptr;
    const char* (*log_)() = nullptr;
};

TEST_F(CompositeSurfacesRecordingTest, FilletToolShapeAndSizesInMillimetres) {
    struct Case {
        const char* name;
        double diameter;
        double cornerRadius;
        // 0 stands for inches and 1 for millimetres.
        int32_t unitIndex;
        const char* calls;
    };
    // The tool goes over as a radius in millimetres: 0.5 inches across gives 0.5 * 25.4 / 2 =
    // 6.35, and the tolerance 0.01 becomes 0.254. The first case has a corner radius 1e-10 above
    // the tool radius and must still count as a ball, so the shape cannot be chosen by exact
    // comparison.
    const Case cases[] = {
        {"ball", 6, 3 + 1e-10, 1,
         "int 0 2\nreal 1 3\nreal 2 3.0000000001\nreal 5 0.01\nreal 3 100\nreal 4 0\nreal 130 0.002\n"},
        {"flat", 6, 0, 1, "int 0 1\nreal 1 3\nreal 2 0\nreal 5 0.01\nreal 3 100\nreal 4 0\nreal 130 0.002\n"},
        {"bull nose", 6, 1, 1,
         "int 0 3\nreal 1 3\nreal 2 1\nreal 5 0.01\nreal 3 100\nreal 4 0\nreal 130 0.002\n"},
        {"ball in inches", 0.5, 0.25, 0,
         "int 0 2\nreal 1 6.35\nreal 2 6.35\nreal 5 0.254\nreal 3 100\nreal 4 0\nreal 130 0.0508\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries left from an earlier run must be gone afterwards, even when the new run reports
        // nothing.
        std::vector<std::string> errors{"old"};
        std::vector<std::string> warnings{"old"};
        Triangles triangles =
            generateFillets(u"/nowhere/part.stl", u"/nowhere/check.stl", c.diameter, c.cornerRadius, 0.01,
                            0.002, true, c.unitIndex, errors, warnings);
        EXPECT_TRUE(triangles.empty());
        EXPECT_TRUE(errors.empty());
        EXPECT_TRUE(warnings.empty());
        // The part and check surfaces first, the writes, and the operation
        // deleted at the end.
        EXPECT_EQ(calls(), std::string("createOperation 28\nloadSTL 0 /nowhere/part.stl\n"
                                       "loadSTL 5 /nowhere/check.stl\n") +
                               c.calls + "int 176 1\ndeleteOperation\n");
    }
}

TEST_F(CompositeSurfacesRecordingTest, SilhouetteAndOffsetParameters) {
    std::vector<std::string> errors{"old"};
    std::vector<std::string> warnings;
    // Passes that cannot be read give no boundaries.
    EXPECT_TRUE(generateSilhouette(u"/nowhere/part.stl", 0.01, 2.5, errors, warnings).empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(calls(),
              "createOperation 36\nloadSTL 0 /nowhere/part.stl\nreal 5 0.01\nreal 37 2.5\ndeleteOperation\n");

    // The boundary goes over as a closed curve.
    const std::string contour =
        "contour 0 5 0.01\n  1 0 0 0 0 0 0\n  1 10 0 0 0 0 0\n  1 10 10 0 0 0 0\n  1 0 10 0 0 0 0\n"
        "  1 0 0 0 0 0 0\n";
    // The sign of the distance chooses the side and its size goes over separately: -2 is sent as 2
    // with 21 set to 1, while 1.5 is sent as it is with 21 set to 0. The contour has five points
    // for four lines because the start is repeated at the end.
    EXPECT_TRUE(offsetBoundary(square(0, 10), -2, 0.01).empty());
    EXPECT_EQ(calls(), "createOperation 8\nreal 1 2\nint 21 1\n" + contour + "deleteOperation\n");
    EXPECT_TRUE(offsetBoundary(square(0, 10), 1.5, 0.01).empty());
    EXPECT_EQ(calls(), "createOperation 8\nreal 1 1.5\nint 21 0\n" + contour + "deleteOperation\n");

    // A distance of 0 is answered without the kernel.
    std::vector<Boundary2D> same = offsetBoundary(square(0, 10), 0, 0.01);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_TRUE(isRectangle(same[0], {0, 0}, {10, 10}));
    EXPECT_EQ(calls(), "");
}

// The loads show in the kernel trace as the regeneration's do; the fillets'
// with 0 in place of the load's answer.
TEST_F(CompositeSurfacesRecordingTest, SurfaceLoadsAreTraced) {
    qortest::TempFolder folder;
    mastercam::control::HostScope host;
    std::u16string prefix = fromUTF8(folder.path().string() + "/");
    // Clearing the whole array first leaves the copied prefix terminated, as the copy below brings
    // no zero of its own.
    std::memset(mastercam::globals().chook_prefix, 0, sizeof mastercam::globals().chook_prefix);
    std::memcpy(mastercam::globals().chook_prefix, prefix.data(), prefix.size() * sizeof(char16_t));
    // This number appears in the name of the log file read below, lmrx-3.log.
    mastercam::cur_op()->op_idn = 3;
    resetTraceLog();
    auto trace = [] {
        return qortest::readFile(std::filesystem::path(toUTF8(getTempFolder())) / "LMRX" / "lmrx-3.log");
    };
    const std::string load = "Kernel->LoadStl(STLfile);\nSTLWasLoaded ";

    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    generateFillets(u"/nowhere/part.stl", u"/nowhere/check.stl", 6, 3, 0.01, 0.002, true, 1, errors,
                    warnings);
    // Two blocks directly after one another, one for the part and one for the check surface.
    EXPECT_NE(trace().find(load + "0\n\n" + load + "0\n\n"), std::string::npos) << trace();
    resetTraceLog();
    generateSilhouette(u"/nowhere/part.stl", 0.01, 2.5, errors, warnings);
    EXPECT_NE(trace().find(load + "1\n\n"), std::string::npos) << trace();
    resetTraceLog();
}

TEST_F(CompositeSurfacesTest, SilhouetteOfABoxIsItsRectangle) {
    qortest::TempFolder home;
    writeBox(home / "box.stl", 10, 6, 4);
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<Boundary2D> silhouette =
        generateSilhouette(fromUTF8((home / "box.stl").string()), 0.01, 1, errors, warnings);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(silhouette.size(), 1u);
    EXPECT_TRUE(isRectangle(silhouette[0], {0, 0}, {10, 6}));
    // The box and area checks have a tolerance and would let a slightly curved side through.
    for (const Boundary2D::Entity& entity : silhouette[0].entities) {
        EXPECT_TRUE(entity.isLine());
    }
}

// The kernel hands each error out once: the errors of the run are kept when
// no passes can be read.
TEST_F(CompositeSurfacesTest, SilhouetteOfAMissingFileKeepsTheKernelsErrors) {
    qortest::TempFolder home;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    EXPECT_TRUE(
        generateSilhouette(fromUTF8((home / "missing.stl").string()), 0.01, 1, errors, warnings).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing.stl"), std::string::npos) << errors[0];
}

TEST_F(CompositeSurfacesTest, OffsetOfASquare) {
    std::vector<Boundary2D> inner = offsetBoundary(square(0, 10), -2, 0.01);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(isRectangle(inner[0], {2, 2}, {8, 8}));
    EXPECT_GT(inner[0].getSignedArea(), 0);  // the square's turning sense is kept

    // Outwards the corners are rounded by the distance.
    std::vector<Boundary2D> outer = offsetBoundary(square(0, 10), 2, 0.01);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_TRUE(outer[0].isClosed(1e-6));
    for (const Boundary2D::Entity& entity : outer[0].entities) {
        // How far the end point lies outside the square in x, and 0 within its width; dy does the
        // same in y. Together they give the distance to the square: (12, 5) gives 2 and 0, and a
        // point on a rounded corner such as (11.414, 11.414) gives 1.414 twice, again 2.
        double dx = std::max(std::fabs(entity.end.x - 5) - 5, 0.0);
        double dy = std::max(std::fabs(entity.end.y - 5) - 5, 0.0);
        EXPECT_NEAR(std::hypot(dx, dy), 2, 0.01) << entity.end.x << ' ' << entity.end.y;
    }
}

// A ball of diameter 6 round the foot of a block (check surface) on a plate
// (part): the quarter-circle fillet of radius 3, in millimetres from inches.
TEST_F(CompositeSurfacesTest, FilletsOfABallRoundTheFootOfABlock) {
    qortest::TempFolder home;
    writeBox(home / "plate.stl", 40, 40, 1);
    writeBox(home / "block.stl", 10, 10, 11);
    // The plate's top at z 1, the block from (15, 15) to (25, 25).
    auto move = [](const std::filesystem::path& path, double dx, double dy) {
        std::ifstream in(path);
        std::stringstream moved;
        moved.imbue(std::locale::classic());
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            fields.imbue(std::locale::classic());
            std::string word;
            double x, y, z;
            // Lines without three numbers after their first word fail to parse and are copied
            // unchanged; "facet normal 0 0 0" stops at "normal".
            if (fields >> word >> x >> y >> z && word == "vertex") {
                moved << "   vertex " << x + dx << ' ' << y + dy << ' ' << z << '\n';
            } else {
                moved << line << '\n';
            }
        }
        // The same file is rewritten next, so reading has to be finished first. The temporary
        // stream below closes at the end of its statement, which completes the file before the
        // kernel loads it.
        in.close();
        std::ofstream(path) << moved.str();
    };
    move(home / "block.stl", 15, 15);
    std::vector<std::string> errors{"old"};
    std::vector<std::string> warnings{"old"};
    Triangles fillets =
        generateFillets(fromUTF8((home / "plate.stl").string()), fromUTF8((home / "block.stl").string()),
                        6 / 25.4, 3 / 25.4, 0.01 / 25.4, 0.002 / 25.4, false, 0, errors, warnings);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(warnings.empty());
    EXPECT_GT(fillets.size(), 100u);
    for (const auto& triangle : fillets) {
        for (int k = 0; k < 3; ++k) {
            // Nine numbers hold three corners as x, y, z. Subtracting 20 puts the block's centre
            // at the origin, with its walls 5 away.
            double x = triangle[3 * k] - 20;
            double y = triangle[3 * k + 1] - 20;
            double gap = std::hypot(std::max(std::fabs(x) - 5, 0.0), std::max(std::fabs(y) - 5, 0.0));
            // Besides limiting the reach, this shuts out the far half of the circle, where a gap
            // of 6 at height 4 would pass the next check.
            ASSERT_LT(gap, 3.01);
            // On the quarter circle within the tolerance.
            double inside = 3 - std::hypot(3 - gap, 4 - triangle[3 * k + 2]);
            ASSERT_LT(std::fabs(inside), 0.01) << x << ' ' << y << ' ' << triangle[3 * k + 2];
        }
    }
}

TEST_F(CompositeSurfacesTest, WithoutAKernelLibraryTheResultsAreEmpty) {
    qortest::TempFolder empty;
    // An empty folder makes loading fail; it is set before the first computation asks for the
    // kernel.
    ApplicationContext::getInstance()->setKernelFolders({fromUTF8(empty.path().string())});
    std::vector<std::string> errors;
    std::vector<std::string> warnings{"old"};
    EXPECT_TRUE(generateFillets(u"/p.stl", u"/c.stl", 6, 3, 0.01, 0.002, false, 1, errors, warnings).empty());
    EXPECT_EQ(errors, std::vector<std::string>{"The toolpath kernel library could not be loaded."});
    EXPECT_TRUE(warnings.empty());
    // Makes sure the one error counted next comes from the silhouette.
    errors.clear();
    EXPECT_TRUE(generateSilhouette(u"/p.stl", 0.01, 1, errors, warnings).empty());
    EXPECT_EQ(errors.size(), 1u);
    // The offset takes no error list, so an empty result is its one sign of failure.
    EXPECT_TRUE(offsetBoundary(square(0, 10), -2, 0.01).empty());
}

TEST(PassToBoundary, RecordsBecomeLinesAndArcsFromTheRecordBefore) {
    auto record = [](int32_t type, double x, double y, double cx = 0, double cy = 0, int32_t direction = 2) {
        KernelUtility::ToolpathSegment segment;
        segment.type = type;
        segment.x = x;
        segment.y = y;
        segment.z = 7;
        segment.cx = cx;
        segment.cy = cy;
        segment.direction = direction;
        return segment;
    };
    // The first record gives just the starting point, so five records make four entities. Types 0
    // and 1 become lines and type 2 an arc about (cx, cy), with direction 2 clockwise and 3
    // anticlockwise.
    Boundary2D boundary = passToBoundary({record(0, 0, 0), record(1, 0, 0), record(1, 10, 0),
                                          record(2, 10, 10, 10, 5, 3), record(2, 10, 0, 10, 5, 2)});
    // The records' height of 7 does not become the boundary's depth.
    EXPECT_EQ(boundary.getDepth(), 0);
    ASSERT_EQ(boundary.entities.size(), 4u);
    EXPECT_TRUE(boundary.entities[0].isLine());
    EXPECT_EQ(boundary.entities[0].getLength(), 0);  // the rapid that opens a pass
    EXPECT_EQ(boundary.entities[1].end, Vector2D(10, 0));
    EXPECT_TRUE(boundary.entities[2].isArc());
    EXPECT_FALSE(boundary.entities[2].clockwise);
    EXPECT_EQ(boundary.entities[2].center, Vector2D(10, 5));
    EXPECT_TRUE(boundary.entities[3].clockwise);
    EXPECT_EQ(boundary.entities[3].start, Vector2D(10, 10));
    EXPECT_TRUE(passToBoundary({}).entities.empty());
    // A single record has no predecessor to start from, so it yields no entity.
    EXPECT_TRUE(passToBoundary({record(1, 3, 4)}).entities.empty());
}

}  // namespace
