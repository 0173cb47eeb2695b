/*
 * Tests the decision whether a toolpath cached earlier can be used again. The fixture builds a
 * regeneration whose cache entry matches its parameters and its file; a test then changes one
 * thing and reads the regeneration level, where 3 means nothing changed, 2 that only NC data did,
 * and 0 that the cache is not used. The remaining tests cover the text for elapsed and processing
 * time and the mapping of movement types for the preview.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/locale/LocaleTable.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Process.h"
#include "platform/os/Desktop.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/output/PreviewMovementType.h"
#include "qor/tests/HostOperationFixture.h"
#include "testsupport/TestEnvironment.h"

namespace {

class CacheDecisionTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    void TearDown() override {
        // The provider outlives a single test. Resetting it here also covers a test that an ASSERT
        // ends before its own reset, so that no later test sees Shift held.
        platform::setKeyStateProvider(nullptr);
        HostOperationTest::TearDown();
    }

    // A regeneration whose toolpath was cached with the same parameters.
    std::unique_ptr<Regenerate> cached() {
        auto r = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        r->flags.cacheData = true;
        r->paths.cachePath = toWide((folder / "cache1.raw").string());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its stamp is taken below. Opening it this way also truncates, which gives each case of
        // Levels a fresh file after an earlier one appended to it or deleted it.
        std::ofstream(toUTF8(r->paths.cachePath)) << "toolpath";
        r->parameters = Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS);
        // Must be present, since the decision throws without it, and must be 0, since 1 rules the
        // cache out.
        r->parameters.set(Parameters::REST_MATERIAL_SOURCE, 0);
        r->operationCache = OperationCacheEntry(r->operationId);
        // The entry copies the parameters only after they are final; a later change to
        // r->parameters would count as a difference.
        r->operationCache.parameters = r->parameters;
        r->operationCache.parametersCached = true;
        r->operationCache.cacheStamp = FileStamp(r->paths.cachePath);
        return r;
    }

    qortest::TempFolder folder;
};

}  // namespace

// Each case starts from a matching cache and applies one change. stampKept tells whether the file
// stamp survives the decision: it is dropped when the file itself changed or is gone, and kept
// when a flag or parameter forced level 0.
TEST_F(CacheDecisionTest, Levels) {
    struct Case {
        const char* name;
        std::function<void(Regenerate&)> change;
        int32_t level;
        bool stampKept;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](Regenerate&) {}, 3, true},
        {"only the NC data changed",
         [](Regenerate& r) { r.parameters.tool.spindleSpeed = r.parameters.tool.spindleSpeed + 100; }, 2,
         true},
        {"caching switched off", [](Regenerate& r) { r.flags.cacheData = false; }, 0, true},
        {"surfaces changed", [](Regenerate& r) { r.parameters.set(Parameters::SURFACES_MODIFIED, true); }, 0,
         true},
        {"chains changed", [](Regenerate& r) { r.parameters.set(Parameters::CHAINS_CHANGED, true); }, 0,
         true},
        {"the cache file touched",
         [](Regenerate& r) { std::ofstream(toUTF8(r.paths.cachePath), std::ios::app) << "!"; }, 0, false},
        {"the cache file deleted", [](Regenerate& r) { std::filesystem::remove(toUTF8(r.paths.cachePath)); },
         0, false},
        {"rest material from earlier operations",
         [](Regenerate& r) { r.parameters.set(Parameters::REST_MATERIAL_SOURCE, 1); }, 0, true},
        {"no parameters cached", [](Regenerate& r) { r.operationCache.parametersCached = false; }, 0, true},
        // The named plane keeps its number and origin; only its matrix tells.
        {"the tool plane turned in place",
         [](Regenerate& r) {
             // Both sides get the same view number, so the quarter turn about z is the only
             // difference left. The case after this one shifts a matrix element by 1e-10, which
             // still counts as equal.
             r.parameters.toolView.viewNumber = 5;
             r.operationCache.parameters.toolView.viewNumber = 5;
             r.parameters.toolView.matrix = Matrix3x3::fromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
         },
         0, true},
        {"the tool plane within the tolerance",
         [](Regenerate& r) { r.parameters.toolView.matrix.m[1] += 1e-10; }, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that changes do not add up.
        auto r = cached();
        c.change(*r);
        EXPECT_EQ(r->getRegenerationLevel(), c.level);
        EXPECT_EQ(r->operationCache.cacheStamp.path.empty(), !c.stampKept);
        // These decisions are silent, unlike the override by key in the next test.
        EXPECT_TRUE(r->getMessageHistory().empty());
    }
}

TEST_F(CacheDecisionTest, ShiftHeldComputesAnewAndResetsTheEntry) {
    auto r = cached();
    // A value other than the default, so that the reset to 0 below can be seen.
    r->operationCache.stlTolerance = 0.1;
    platform::setKeyStateProvider(
        [](int key) -> uint16_t { return key == platform::kKeyShift ? 0x8000 : 0; });
    EXPECT_EQ(r->getRegenerationLevel(), 0);
    ASSERT_EQ(r->getMessageHistory().size(), 1u);
    EXPECT_EQ(r->getMessageHistory()[0].text, u"Toolpath generation from cache overridden by user.");
    EXPECT_EQ(r->getMessageHistory()[0].flag, 0);
    EXPECT_FALSE(r->operationCache.parametersCached);
    EXPECT_EQ(r->operationCache.stlTolerance, 0);
    // The reset entry still belongs to its operation; only what was cached is gone.
    EXPECT_EQ(r->operationCache.operationId, r->operationId);

    // Without a rest-material source the decision cannot be made.
    platform::setKeyStateProvider(nullptr);
    auto missing = cached();
    missing->parameters.erase(Parameters::REST_MATERIAL_SOURCE);
    EXPECT_THROW(missing->getRegenerationLevel(), std::out_of_range);
}

TEST_F(CacheDecisionTest, TimeTextShowsHoursMinutesAndSeconds) {
    Regenerate r{OperationSnapshot(operation())};
    const auto cpu = static_cast<int64_t>(Process::getCurrent().getCpuTime());
    // Times are in microseconds: 3725 seconds are 3600 + 120 + 5, shown as 1:02:05. The 61 seconds
    // of processor time below become 0:01:01.
    r.clock.startTime = DateTime(currentTimeMicroseconds() - 3725000000);
    r.clock.timing[1] = cpu - 61000000;
    std::u16string text;
    EXPECT_EQ(r.getTimeText(text), u"Elapsed time 1:02:05, processing time approximately 0:01:01");
    // The text is written into the argument as well as returned.
    EXPECT_EQ(text, r.getTimeText(text));

    // 59.5 seconds must show as 0:00:59, so fractions are cut off and not rounded up to a minute.
    r.clock.startTime = DateTime(currentTimeMicroseconds() - 59500000);
    r.clock.timing[1] = cpu;
    EXPECT_EQ(r.getTimeText(text), u"Elapsed time 0:00:59, processing time approximately 0:00:00");
}

TEST(PreviewMovementTypeTest, KindsOfThePreview) {
    // In this table 0 and 2 map to themselves, 7, 10 and 12 become 11, and the others, -1
    // included, fall back to 1.
    const std::pair<int, int> cases[] = {{0, 0},   {2, 2},   {1, 1},  {3, 1},  {6, 1}, {7, 11},
                                         {10, 11}, {12, 11}, {13, 1}, {15, 1}, {-1, 1}};
    for (const auto& [type, shown] : cases) {
        EXPECT_EQ(toPreviewMovementType(type), shown) << type;
    }
}
