#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace fs = std::filesystem;

namespace {

// Whether some message of the run starts with `start`.
bool said(const Regenerate& run, const std::u16string& start) {
    for (const QueuedMessage& message : run.getMessageHistory()) {
        if (message.text.starts_with(start)) {
            return true;
        }
    }
    return false;
}

uint32_t facetCount(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char header[84] = {};
    in.read(header, sizeof header);
    uint32_t count = 0;
    std::memcpy(&count, header + 80, 4);
    return in ? count : 0;
}

// A binary STL of one facet through the three corners; `cut` bytes short of
// its last record.
void writeFacet(const fs::path& path, const std::vector<float>& corners, size_t cut = 0) {
    std::vector<char> bytes(84 + 50, 0);
    const uint32_t count = 1;
    std::memcpy(bytes.data() + 80, &count, 4);
    std::memcpy(bytes.data() + 84 + 12, corners.data(), 36);
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() - cut));
}

class GeometryPreparationTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        control::setGeometryFileName(toWide((folder / "bracket.part").string()));
        Options::options().setReuseStl(true);
        surface = control::addSurface({{0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}, {0, 1, 2, 1, 3, 2}});
        mastercam::globals().curve_chord_dev = 0.001;
        mastercam::globals().surf_step_chord_dev = 0.001;
        OperationCache::refresh();
    }

    // A millimetre set of the strategy whose STL tolerance is tolerance / 2.
    static Parameters setOf(int strategy, double tolerance) {
        Parameters set(static_cast<Strategy::Type>(strategy), UNIT_MILLIMETERS);
        set.set(ParameterID::TOLERANCE, tolerance);
        set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, 0.5);
        set.set(ParameterID::REST_MATERIAL_SOURCE, 0);
        return set;
    }
    void store(const Parameters& set) {
        mastercam::Operation target = operation();
        ASSERT_TRUE(Parameters::exportToOperation(target, set, true));
        ASSERT_TRUE(MasterCam::flush(target));
        OperationCache::refresh();
    }
    Parameters stored() {
        Parameters set;
        std::vector<std::u16string> warnings;
        EXPECT_TRUE(Parameters::loadFromOperation(static_cast<uint32_t>(opId), set, warnings));
        return set;
    }
    // With `cacheSettings` the run takes the cache's switch and path first, as
    // the roads that decide the cache in the preparation do.
    std::unique_ptr<Regenerate> prepare(bool cacheSettings = false) {
        MasterCam::beginSession();
        auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        run->paths.intermediateFolder = toWide(folder.path().string());
        if (cacheSettings) {
            run->takeCacheSettings();
        }
        run->createMessageEvent();
        run->preparation.secondEvent.create(true);
        answer = run->prepareGeometry();
        return run;
    }
    // The surface made and associated seconds before the first preparation:
    // an association in the second of a preparation counts as a change.
    void attachInThePast() {
        const auto past = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count() -
                                               2);
        control::setEntityTime(surface, past);
        control::setTime(past);
        control::addToolpathGeometry(opId, surface, false);
        control::setTime(std::nullopt);
    }
    OperationCacheEntry entry() const {
        return PartFileCache::getInstance()->getEntry(static_cast<uint32_t>(opId));
    }
    fs::path partFile() const { return folder / ("part" + std::to_string(opId) + ".stl"); }

    qortest::TempFolder folder;
    mastercam::DB_LIST_ENT* surface = nullptr;
    bool answer = false;
};

}  // namespace

// The first preparation writes the part STL and writes the parameters back,
// stamped; the next one reuses the STL until the STL tolerance moves.
TEST_F(GeometryPreparationTest, WritesThePartStlStampsTheOperationAndReusesTheStl) {
    attachInThePast();
    store(setOf(Strategy::CONTOUR, 0.01));
    const DateTime before = DateTime::now();
    const auto first = prepare();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(first->hasFailed());
    EXPECT_EQ(facetCount(partFile()), 2u);  // as many as the host's mesh
    EXPECT_TRUE(said(*first, u"Generated stereolithography"));
    EXPECT_TRUE(first->preparation.secondEvent.isSignaled());

    const OperationCacheEntry written = entry();
    EXPECT_GE(written.regenerationTime.getValue(), before.getValue());
    EXPECT_GE(written.updateTime.getValue(), written.regenerationTime.getValue());
    EXPECT_DOUBLE_EQ(written.stlTolerance, 0.005);
    // Never prepared before: the run sees the geometry as changed, the
    // operation keeps it as unchanged from now on.
    EXPECT_TRUE(first->parameters.get<bool>(ParameterID::SURFACES_MODIFIED));
    EXPECT_TRUE(first->parameters.get<bool>(ParameterID::CHAINS_MODIFIED));
    const Parameters back = stored();
    EXPECT_FALSE(back.get<bool>(ParameterID::SURFACES_MODIFIED));
    EXPECT_FALSE(back.get<bool>(ParameterID::CHAINS_MODIFIED));
    EXPECT_EQ(back.getInteger(ParameterID::MAJOR), 24);
    EXPECT_EQ(back.getInteger(ParameterID::BUILD), 32854);
    EXPECT_EQ(back.getInteger(ParameterID{10011}), opId);
    // The stored stamp is the low half of the full time kept in the cache.
    EXPECT_EQ(back.getInteger(ParameterID::CREATION_TIME),
              static_cast<int32_t>(static_cast<uint32_t>(written.updateTime.getValue())));
    EXPECT_TRUE(operation().isToolpathWritten());

    const auto second = prepare();
    EXPECT_FALSE(second->hasFailed());
    EXPECT_TRUE(said(*second, u"Reusing existing stereolithography file:"));
    EXPECT_FALSE(said(*second, u"Generated stereolithography"));

    store(setOf(Strategy::CONTOUR, 0.01 + 4e-9));
    const auto moved = prepare();
    EXPECT_FALSE(said(*moved, u"Reusing existing stereolithography"));
    EXPECT_TRUE(said(*moved, u"Generated stereolithography"));
    EXPECT_EQ(facetCount(partFile()), 2u);
}

// The cache is decided before the geometry is written: a preparation whose
// run will take the toolpath from the cache writes no part STL, one whose
// cached toolpath no longer holds writes it.
TEST_F(GeometryPreparationTest, APreparationForACachedToolpathWritesNoStl) {
    attachInThePast();
    store(setOf(Strategy::CONTOUR, 0.01));
    const bool cacheData = Options::options().getCacheData();
    Options::options().setCacheData(true);
    const auto first = prepare(true);
    ASSERT_FALSE(first->hasFailed());
    EXPECT_EQ(first->preparation.regenerationLevel, 0);  // never computed
    EXPECT_TRUE(fs::exists(partFile()));

    // The toolpath kept as a run that computed it keeps it.
    const fs::path cacheFile = folder / ("cache" + std::to_string(opId) + ".raw");
    std::ofstream(cacheFile) << "toolpath";
    OperationCacheEntry kept = entry();
    kept.parameters = first->preparation.preparedParameters;
    kept.parametersCached = true;
    kept.cacheStamp = FileStamp(toWide(cacheFile.string()));
    PartFileCache::getInstance()->storeEntry(kept);
    fs::remove(partFile());

    struct Case {
        const char* what;
        bool cacheFileChanged;
        bool replayed;
    };
    const Case cases[] = {{"the cached toolpath holds", false, true},
                          {"the cache file changed", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cacheFileChanged) {
            std::ofstream(cacheFile, std::ios::app) << "!";
        }
        const auto run = prepare(true);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(run->hasFailed());
        ASSERT_TRUE(run->preparation.regenerationLevel.has_value());
        EXPECT_EQ(*run->preparation.regenerationLevel >= Parameters::GENERATION_NCI, c.replayed);
        EXPECT_EQ(fs::exists(partFile()), !c.replayed);
        EXPECT_EQ(said(*run, u"Generated stereolithography"), !c.replayed);
        EXPECT_TRUE(run->preparation.secondEvent.isSignaled());
    }
    Options::options().setCacheData(cacheData);
}

TEST_F(GeometryPreparationTest, GeometryCasesAndTheirOutcome) {
    struct Case {
        const char* what;
        int strategy;
        bool attached;
        bool autoAddAll;
        const char* externalName;  // an STL the user names instead of the surfaces
        const char16_t* message;   // the start of a message the run shows
        bool failed;
        bool partWritten;
    };
    const Case cases[] = {
        {"2D pocket", Strategy::POCKET_2D, true, false, nullptr, nullptr, false, false},
        {"nothing attached", Strategy::CONTOUR, false, false, nullptr, u"Geometry has not been selected.",
         true, false},
        {"every visible surface added", Strategy::CONTOUR, false, true, nullptr,
         u"Generated stereolithography", false, true},
        {"missing external STL", Strategy::CONTOUR, false, false, "missing.stl",
         u"The external stereolithography file '", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MasterCam::removeAssociations(static_cast<uint32_t>(opId));
        if (c.attached) {
            control::addToolpathGeometry(opId, surface, false);
        }
        fs::remove(partFile());
        Parameters set = setOf(c.strategy, 0.01);
        set.set(ParameterID::GEOMETRY_AUTO_ADD_ALL, c.autoAddAll);
        if (c.externalName != nullptr) {
            set.set(ParameterID::GEOMETRY_STL_POLICY, Parameters::STL_EXTERNAL);
            set.set(ParameterID::GEOMETRY_SOURCE_URL, toWide((folder / c.externalName).string()));
        }
        store(set);
        MasterCam::setCurrentOperation(static_cast<uint32_t>(opId));
        const auto run = prepare();
        EXPECT_TRUE(answer);  // failures are messages
        EXPECT_EQ(run->hasFailed(), c.failed);
        if (c.message != nullptr) {
            EXPECT_TRUE(said(*run, c.message));
        }
        EXPECT_EQ(fs::exists(partFile()), c.partWritten);
        if (c.strategy == Strategy::POCKET_2D) {
            EXPECT_TRUE(run->paths.partPath.empty());
        }
        // The worker is released either way; only a good preparation is written back.
        EXPECT_TRUE(run->preparation.secondEvent.isSignaled());
        EXPECT_EQ(stored().getInteger(ParameterID{10011}) == opId, !c.failed);
    }
}

TEST_F(GeometryPreparationTest, HostDeviationsCoarserThanTheStlToleranceAreWarnedAbout) {
    control::addToolpathGeometry(opId, surface, false);
    store(setOf(Strategy::CONTOUR, 0.01));  // STL tolerance 0.005
    const std::u16string advice =
        u"The curve chordal deviation and maximum surface deviation should be set to 0.005 or lower";
    struct Case {
        double curve;
        double surface;
        bool warned;
    };
    for (const Case& c : {Case{0.005, 0.005, false}, Case{0.0051, 0.001, true}, Case{0.001, 0.0051, true}}) {
        SCOPED_TRACE(c.curve);
        SCOPED_TRACE(c.surface);
        mastercam::globals().curve_chord_dev = c.curve;
        mastercam::globals().surf_step_chord_dev = c.surface;
        // Never prepared: the STL is written anew.
        PartFileCache::getInstance()->storeEntry(OperationCacheEntry(static_cast<uint32_t>(opId)));
        const auto run = prepare();
        EXPECT_FALSE(run->hasFailed());  // advice only
        EXPECT_EQ(said(*run, advice), c.warned);
    }
}

TEST_F(GeometryPreparationTest, UnreadableParametersCloseTheSession) {
    // The operation's record holds no parameter set.
    const auto run = prepare();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(run->hasFailed());
    EXPECT_TRUE(run->preparation.secondEvent.isSignaled());
    EXPECT_FALSE(run->messageEvent.getHandle().isOpen());
    EXPECT_FALSE(fs::exists(partFile()));
    EXPECT_EQ(entry().operationId, 0u);  // nothing was taken into the cache
}

namespace {

// A regeneration whose rest material is one stock file written by the test.
class StockRun : public Regenerate {
public:
    using Regenerate::Regenerate;
    bool generateRestMaterial(const std::vector<OperationSnapshot>& sources, double& data) override {
        sourceCount = sources.size();
        if (!stockFile.empty()) {
            preparation.restFiles.push_back(toWide(stockFile.string()));
        }
        data = 0.25;
        return succeeds;
    }

    fs::path stockFile;
    size_t sourceCount = 0;
    bool succeeds = true;
};

// The operation takes its rest material from a stock model before it.
class RestPreparationTest : public GeometryPreparationTest {
protected:
    void SetUp() override {
        GeometryPreparationTest::SetUp();
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_STOCK_MODEL;
        stock = control::addOperation(record);
        control::addToolpathGeometry(opId, surface, false);
        Parameters set = setOf(Strategy::CONTOUR, 0.01);
        set.set(ParameterID::REST_MATERIAL_SOURCE, 1);
        set.set(ParameterID::REST_MATERIAL_OPERATION_ID, stock);
        store(set);
    }

    int32_t stock = 0;
};

}  // namespace

TEST_F(RestPreparationTest, TheFirstStockFileGivesTheStockBox) {
    struct Case {
        const char* what;
        size_t cut;  // bytes missing from the stock file's facet
        bool succeeds;
        bool analysed;
    };
    const Case cases[] = {
        {"readable stock", 0, true, true},
        {"stock cut short", 20, true, false},
        {"rest material failed", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MasterCam::beginSession();
        StockRun run{OperationSnapshot(operation())};
        run.paths.intermediateFolder = toWide(folder.path().string());
        run.preparation.secondEvent.create(true);
        run.stockFile = folder / "stock.stl";
        run.succeeds = c.succeeds;
        writeFacet(run.stockFile, {5e-10F, -2, 0, 4, 3, -1e-10F, 1, 1, 7}, c.cut);
        const bool prepared = run.prepareGeometry();

        EXPECT_EQ(run.sourceCount, 1u);
        EXPECT_EQ(prepared, c.succeeds);
        EXPECT_EQ(run.hasFailed(), !c.analysed);
        EXPECT_TRUE(run.preparation.secondEvent.isSignaled());
        const OperationCacheEntry kept = entry();
        if (c.analysed) {
            // Coordinates within 1e-9 of zero are zero.
            EXPECT_EQ(kept.stockBox.minimum.x, 0.0);
            EXPECT_EQ(kept.stockBox.minimum.y, -2.0);
            EXPECT_EQ(kept.stockBox.maximum.z, 7.0);
            EXPECT_EQ(kept.restData, 0.25);
            EXPECT_TRUE(fs::exists(partFile()));
        } else if (c.succeeds) {
            EXPECT_TRUE(said(run, u"Failed to analyze external stereolithography."));
        } else {
            EXPECT_FALSE(said(run, u"Generated stereolithography"));  // nothing after rest material
        }
        fs::remove(partFile());
        PartFileCache::getInstance()->storeEntry(OperationCacheEntry(static_cast<uint32_t>(opId)));
    }
}

// Rest material that cannot be made (the host keeps no stock for the stock
// model) ends the preparation.
TEST_F(RestPreparationTest, RestMaterialThatCannotBeComputedEndsThePreparation) {
    const auto run = prepare();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(run->hasFailed());
    EXPECT_TRUE(run->preparation.secondEvent.isSignaled());
    EXPECT_FALSE(fs::exists(partFile()));
}
