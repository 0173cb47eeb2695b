/*
 * Checks the PartFileCache object that the add-in keeps for the whole process and finds again
 * through properties of the host's main window. getInstance does the work: it looks up the stored
 * object, makes a new one if the stored build or key does not fit, and empties the records when
 * the part file's name has changed. Records belong to one part file, whereas the locked folder and
 * the aborted flag outlive it. An application context and a main window must both exist, or
 * getInstance answers null.
 */
#include <gtest/gtest.h>

#include <string>

#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "qor/mastercam/PartFileCache.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/HostObjects.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace {

class PartFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationContext::create();
        mastercam::control::setGeometryFileName(u"/parts/bracket.part");
    }
    void TearDown() override { ApplicationContext::destroy(); }

    static mastercam::CWnd& window() { return *MasterCam::getMainWindow(); }

    // Constructed before SetUp and destroyed after TearDown, so the context is created and
    // destroyed while the host scope still exists.
    mastercam::control::HostScope host;
};

OperationCacheEntry entry(uint32_t id, double tolerance) {
    OperationCacheEntry result(id);
    result.stlTolerance = tolerance;
    return result;
}

}  // namespace

TEST_F(PartFileCacheTest, OneObjectPerProcessEmptiedWhenThePartFileChanges) {
    PartFileCache* cache = PartFileCache::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->getPartFileName(), u"/parts/bracket.part");
    EXPECT_EQ(PartFileCache::getInstance(), cache);

    cache->storeEntry(entry(7, 0.01));
    cache->storeEntry(entry(8, 0.02));
    cache->storeEntry(entry(7, 0.03));  // replaces
    // Records are keyed by operation id: storing 7, 8 and 7 again leaves two, and 7 has the later
    // tolerance 0.03. An unknown id such as 9 gives a record with operation id 0, not an error.
    EXPECT_EQ(cache->getEntryCount(), 2u);
    EXPECT_EQ(cache->getEntry(7).stlTolerance, 0.03);
    EXPECT_EQ(cache->getEntry(9).operationId, 0u);
    cache->lockedFolder = u"/tmp/intermediate";
    cache->setLastRunAborted(true);

    mastercam::control::setGeometryFileName(u"/parts/Bracket.part");  // names compare exactly
    // The name check happens in this call, so the records must be looked at after it. The pointer
    // stays the same; callers that hold it see the emptied object.
    EXPECT_EQ(PartFileCache::getInstance(), cache);
    EXPECT_EQ(cache->getPartFileName(), u"/parts/Bracket.part");
    EXPECT_EQ(cache->getEntryCount(), 0u);
    EXPECT_EQ(cache->lockedFolder, u"/tmp/intermediate");
    EXPECT_TRUE(cache->isLastRunAborted());
}

TEST_F(PartFileCacheTest, AnObjectOfAnotherBuildOrAForgedKeyIsNeverUsed) {
    PartFileCache* cache = PartFileCache::getInstance();
    const uintptr_t build = Product::getVersionBuild();

    // Another build of the add-in stored its own object.
    int other = 0;
    const uint64_t otherKey = mastercam::RegisterHostObject("qor PartFileCache 1", &other);
    window().SetProp(PartFileCache::CACHE_PROPERTY, otherKey);
    window().SetProp(PartFileCache::BUILD_PROPERTY, 1);
    // The stored build is 1, not this build's, so the object behind the key is left alone and a
    // new one is made. Both properties are rewritten, which is why the next call finds second
    // again.
    PartFileCache* second = PartFileCache::getInstance();
    EXPECT_NE(second, cache);
    EXPECT_EQ(PartFileCache::getInstance(), second);
    EXPECT_EQ(window().GetProp(PartFileCache::BUILD_PROPERTY), build);

    // This build's number beside a key the host never handed out for this kind,
    // or beside an address: nothing is trusted.
    for (uintptr_t forged : {uintptr_t{otherKey}, uintptr_t{12345}, reinterpret_cast<uintptr_t>(cache)}) {
        // Set anew in each pass, because the getInstance call of the previous pass stored its own
        // key and build.
        window().SetProp(PartFileCache::CACHE_PROPERTY, forged);
        window().SetProp(PartFileCache::BUILD_PROPERTY, build);
        PartFileCache* fresh = PartFileCache::getInstance();
        EXPECT_NE(fresh, cache);
        EXPECT_NE(fresh, second);
        EXPECT_NE(static_cast<void*>(fresh), static_cast<void*>(&other));
    }
}

TEST_F(PartFileCacheTest, NoObjectWithoutTheAddinsContextOrAMainWindow) {
    ApplicationContext::destroy();
    EXPECT_EQ(PartFileCache::getInstance(), nullptr);
    // Created again so that the missing window alone explains the second null, and so that
    // TearDown has a context to destroy.
    ApplicationContext::create();
    mastercam::control::setMainFrame(false);
    EXPECT_EQ(PartFileCache::getInstance(), nullptr);
}

TEST(PartFileCacheEntryTest, ResetKeepsTheOperationAndItsTimes) {
    OperationCacheEntry cached(5);
    cached.regenerationTime = DateTime(1000);
    cached.updateTime = DateTime(2000);
    cached.durations[0] = 3;
    cached.parametersCached = true;
    cached.parameters.set(ParameterID::STRATEGY, Strategy::POCKET);
    cached.stlTolerance = 0.01;
    cached.partStamp.path = u"/tmp/part5.stl";
    cached.flatZLevels = {1.0, 2.0};
    cached.restData = 0.2;
    cached.stockBox = BoundingBox3D(Vector3D(-1, -1, -1), Vector3D(1, 1, 1));
    // reset clears what was cached for the operation, but keeps its id 5, both times and the
    // durations.
    cached.reset();
    EXPECT_EQ(cached.operationId, 5u);
    EXPECT_EQ(cached.regenerationTime.getValue(), 1000);
    EXPECT_EQ(cached.updateTime.getValue(), 2000);
    EXPECT_EQ(cached.restData, 0.0);
    EXPECT_EQ(cached.stockBox.maximum.x, 0.0);
    EXPECT_EQ(cached.durations[0], 3);
    EXPECT_FALSE(cached.parametersCached);
    EXPECT_TRUE(cached.parameters.empty());
    EXPECT_EQ(cached.stlTolerance, 0.0);
    EXPECT_TRUE(cached.partStamp.path.empty());
    EXPECT_TRUE(cached.flatZLevels.empty());
}

// Opening another part file in the host keeps the main window and the objects
// registered with the host, so the add-in finds its one object again: emptied
// of the old part's entries, its lock kept.
TEST_F(PartFileCacheTest, OpeningAnotherPartFileKeepsTheObjectAndItsLock) {
    qortest::TempFolder folder;
    const std::string path = (folder / "other.part").string();
    mastercam::control::savePartFile(path);
    PartFileCache* cache = PartFileCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // Stored after the save, so the record can only vanish through the load that follows.
    cache->storeEntry(entry(7, 0.01));
    cache->lockedFolder = u"/tmp/intermediate";

    mastercam::control::loadPartFile(path);
    EXPECT_EQ(PartFileCache::getInstance(), cache);
    EXPECT_EQ(cache->getPartFileName(), (folder / "other.part").u16string());
    EXPECT_EQ(cache->getEntryCount(), 0u);
    EXPECT_EQ(cache->lockedFolder, u"/tmp/intermediate");
}

// A record dropped for a deleted operation, and the whole part forgotten when
// the host starts a new part or reopens this one: the same name then no longer
// brings the old records back.
TEST_F(PartFileCacheTest, RecordsAreForgottenByOperationOrWithThePartFile) {
    PartFileCache* cache = PartFileCache::getInstance();
    ASSERT_NE(cache, nullptr);
    cache->storeEntry(entry(7, 0.01));
    cache->storeEntry(entry(8, 0.02));
    cache->forget(7);
    cache->forget(9);  // none: nothing happens
    EXPECT_EQ(cache->getEntryCount(), 1u);
    EXPECT_EQ(cache->getEntry(7).operationId, 0u);
    EXPECT_EQ(cache->getEntry(8).stlTolerance, 0.02);

    cache->lockedFolder = u"/tmp/intermediate";
    cache->setLastRunAborted(true);
    cache->forgetPartFile();
    // Read through the held pointer, because the next getInstance fills in the host's current name
    // again. The records stay gone although the name is the same as before.
    EXPECT_EQ(cache->getEntryCount(), 0u);
    EXPECT_EQ(cache->getPartFileName(), u"");
    EXPECT_EQ(PartFileCache::getInstance(), cache);
    EXPECT_EQ(cache->getPartFileName(), u"/parts/bracket.part");
    EXPECT_EQ(cache->getEntryCount(), 0u);
    EXPECT_EQ(cache->lockedFolder, u"/tmp/intermediate");
    EXPECT_TRUE(cache->isLastRunAborted());
}
