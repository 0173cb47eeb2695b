/*
 * Checks which part STL a regeneration writes, keeps or copies while it prepares its geometry.
 * Each test goes through prepare(), which snapshots the host's operation, sets the parameters that
 * steer the geometry and calls writeJobGeometry(). The outcome is then read from the failure flag,
 * from the part path with its file on disk, and from the message history. Runs within one test
 * share one temporary folder, so the part STL left by one run is what the next may reuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

class JobGeometryTest : public HostApplicationTest {
protected:
    // The base set-up comes first because the surfaces are attached to its operation `opId`. Reuse
    // is switched on here, since the unchanged case below expects an existing file to be kept.
    void SetUp() override {
        HostApplicationTest::SetUp();
        control::setGeometryFileName(toWide((folder / "bracket.part").string()));
        Options::options().setReuseStl(true);
        // Two facets of drive surface.
        control::addToolpathGeometry(
            opId, control::addSurface({{0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}, {0, 1, 2, 1, 3, 2}}), false);
    }

    // Asserts nothing itself, so a run that is meant to fail comes back like any other and the
    // caller judges it. `external` matters to the tests that pass STL_EXTERNAL as the policy.
    std::unique_ptr<Regenerate> prepare(int strategy, double tolerance, bool surfacesModified = false,
                                        int32_t policy = 0, const std::u16string& external = u"") {
        MasterCam::beginSession();
        auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        run->paths.intermediateFolder = toWide(folder.path().string());
        Parameters& set = run->parameters;
        set.set(ParameterID::STRATEGY, strategy);
        set.set(ParameterID::GEOMETRY_STL_POLICY, policy);
        set.set(ParameterID::REST_MATERIAL_SOURCE, 0);
        set.set(ParameterID::TOLERANCE, tolerance);
        set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, 0.5);
        set.set(ParameterID::SURFACES_MODIFIED, surfacesModified);
        set.set(ParameterID::GEOMETRY_SOURCE_URL, external);
        run->writeJobGeometry();
        return run;
    }
    // Compares only the beginning of each message, so that a caller can leave out the path or
    // other detail that follows.
    static bool said(const Regenerate& run, const std::u16string& start) {
        for (const QueuedMessage& message : run.getMessageHistory()) {
            if (message.text.starts_with(start)) {
                return true;
            }
        }
        return false;
    }
    // Reads a binary STL: an 80-byte header, then the facet count in four bytes. The buffer starts
    // zeroed, so a file that is missing or ends within the header gives 0 rather than an error.
    static uint32_t facetCount(const std::u16string& path) {
        std::ifstream in(toUTF8(path), std::ios::binary);
        char header[84] = {};
        in.read(header, sizeof header);
        uint32_t count = 0;
        std::memcpy(&count, header + 80, 4);
        return count;
    }

    qortest::TempFolder folder;
};

}  // namespace

TEST_F(JobGeometryTest, PartStereolithographyIsReusedUntilTheToleranceOrSurfacesChange) {
    const auto first = prepare(Strategy::CONTOUR, 0.01);
    ASSERT_FALSE(first->hasFailed());
    EXPECT_EQ(first->paths.partPath, toWide((folder / ("part" + std::to_string(opId) + ".stl")).string()));
    EXPECT_EQ(facetCount(first->paths.partPath), 2u);  // as many as the host's mesh
    EXPECT_TRUE(said(*first, u"Generated stereolithography"));

    struct Case {
        const char* what;
        double tolerance;
        bool surfacesModified;
        bool reused;
    };
    // The ratio of 0.5 set in prepare() halves each change on its way to the STL tolerance: 1e-9
    // more becomes 5e-10, which still counts as equal, while 4e-9 more becomes 2e-9 and forces a
    // new file.
    const Case cases[] = {
        {"nothing changed", 0.01, false, true},
        {"the STL tolerance moved by less than 1e-9", 0.01 + 1e-9, false, true},
        {"the STL tolerance moved by 2e-9", 0.01 + 4e-9, false, false},
        {"the surfaces changed", 0.01, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a part STL written at 0.01.
        prepare(Strategy::CONTOUR, 0.01, true);
        const auto run = prepare(Strategy::CONTOUR, c.tolerance, c.surfacesModified);
        EXPECT_EQ(said(*run, u"Reusing existing stereolithography file:"), c.reused);
        EXPECT_EQ(said(*run, u"Generated stereolithography"), !c.reused);
        EXPECT_EQ(facetCount(run->paths.partPath), 2u);
    }
}

// The fixture's surfaces are attached here too, so it is the strategy alone that keeps the path
// empty and the file from being written.
TEST_F(JobGeometryTest, TwoDimensionalPocketWritesNoStereolithography) {
    const auto pocket = prepare(Strategy::POCKET_2D, 0.01);
    EXPECT_FALSE(pocket->hasFailed());
    EXPECT_TRUE(pocket->paths.partPath.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / ("part" + std::to_string(opId) + ".stl")));
    EXPECT_FALSE(said(*pocket, u"Generated stereolithography"));
}

// The external file has one facet and the host's surfaces have two, so a count of 1 shows which
// source was used. As the count is read at byte 80, it also shows that the text file became a
// binary one.
TEST_F(JobGeometryTest, ExternalStereolithography) {
    const std::string text = (folder / "external.stl").string();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // prepare() reads it.
    std::ofstream(text) << "solid part\n facet normal 0 0 1\n  outer loop\n"
                           "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
                           "  endloop\n endfacet\nendsolid part\n";
    const auto copied = prepare(Strategy::CONTOUR, 0.01, false, Parameters::STL_EXTERNAL, toWide(text));
    EXPECT_FALSE(copied->hasFailed());
    EXPECT_EQ(copied->paths.partPath, toWide((folder / ("part" + std::to_string(opId) + ".stl")).string()));
    EXPECT_EQ(facetCount(copied->paths.partPath), 1u);
    EXPECT_TRUE(said(*copied, u"Using external stereolithography file:"));
    EXPECT_TRUE(
        said(*copied, u"Ignoring associated geometry due to explicitly selected stereolithography source."));

    const std::u16string missing = toWide((folder / "missing.stl").string());
    const auto lost = prepare(Strategy::CONTOUR, 0.01, false, Parameters::STL_EXTERNAL, missing);
    EXPECT_TRUE(lost->hasFailed());
    EXPECT_TRUE(said(*lost, u"The external stereolithography file '" + missing + u"' does not exist."));
}

TEST_F(JobGeometryTest, UnreadableExternalStereolithographySurvivesTheRemovalOfIntermediateFiles) {
    // The user's file lies beside the intermediate folder, as it does in practice.
    const std::filesystem::path user = folder / "user" / "broken.stl";
    std::filesystem::create_directory(user.parent_path());
    std::ofstream(user) << "this is no stereolithography";
    Options::options().setIntermediatePolicy(Options::REMOVE_INTERMEDIATE_FILES);
    const auto run = prepare(Strategy::CONTOUR, 0.01, false, Parameters::STL_EXTERNAL, toWide(user.string()));
    // Set back before the first expectation, so that the policy does not carry over into other
    // tests.
    Options::options().setIntermediatePolicy(Options::KEEP_INTERMEDIATE_FILES);
    EXPECT_TRUE(run->hasFailed());
    EXPECT_TRUE(said(*run, u"External stereolithography is not valid."));
    run->removeIntermediateFiles();
    EXPECT_TRUE(std::filesystem::exists(user));
    // Existence alone would not reveal a file that had been emptied or overwritten, so the content
    // is compared as well.
    std::ifstream in(user);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is no stereolithography");
}
