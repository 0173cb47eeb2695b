/*
 * Checks which operations Regenerate::getDependencies finds for an operation that takes its rest
 * material from others, and which messages it leaves about them. Tests add records to the host
 * with add, store rest-material parameters for them with dependOn, and ask through dependencies,
 * which builds a new Regenerate and returns the identifiers found. The messages and the failure
 * state are read afterwards from that same Regenerate, so dependencies has to run before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/locale/LocaleTable.h"
#include "qor/ApplicationContext.h"
#include "qor/OperationDisplayText.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/OperationCacheFixture.h"

using ID = ParameterID;

namespace {

// Holds the Regenerate of the latest question. Each call of dependencies replaces it, so
// messages() tells about the last call alone and needs one to have been made.
class DependenciesTest : public OperationCacheTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        ApplicationContext::create();
    }
    void TearDown() override {
        // The context goes before the base class clears up. One test destroys the context itself,
        // so this call can come when there is none left.
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    // Adds an operation to the host and returns the identifier the host gave it. By default it is
    // a C-hook operation with a flat end mill in group 1, and it has no stored parameters until a
    // test sets some.
    uint32_t add(int32_t toolType = TOOL_FLAT_END_MILL, int32_t group = 1,
                 int16_t opcode = mastercam::OP_TYPE_CHOOK) {
        mastercam::operation record;
        // Fields not set below are zero, so the record does not depend on what was in memory.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = opcode;
        record.op_group = group;
        record.tool.type = static_cast<int16_t>(MasterCam::toHostToolType(toolType));
        // The record has to be in the host before the new session and the refresh, so that the
        // cache takes it up and parameters can be stored under its identifier.
        const auto id = static_cast<uint32_t>(mastercam::control::addOperation(record));
        MasterCam::beginSession();
        OperationCache::refresh();
        return id;
    }
    // Makes `id` take its rest material from `source`, or with `previous` from the operations
    // before it. The stored set holds just these three entries.
    static void dependOn(uint32_t id, uint32_t source, bool previous = false) {
        Parameters set;
        set.set(ID::REST_MATERIAL_OPERATION_ID, static_cast<int32_t>(source));
        set.set(ID::REST_MATERIAL_OPERATION_PREVIOUS, previous);
        set.set(ID::REST_MATERIAL_SOURCE, 1);
        OperationCache::setParameters(id, set);
    }
    // The dependencies of `id` with the follow and same-group switches.
    std::vector<uint32_t> dependencies(uint32_t id, bool follow, bool sameGroup, int32_t source = 1) {
        // The switches are set on the parameters of this Regenerate, not in the cache, so one
        // stored operation can be asked about several times with different settings.
        regeneration = std::make_unique<Regenerate>(OperationSnapshot(mastercam::Operation(id)));
        regeneration->parameters.set(ID::REST_MATERIAL_SOURCE, source);
        regeneration->parameters.set(ID::REST_MATERIAL_OPERATION_GROUP, sameGroup);
        regeneration->parameters.set(ID::REST_MATERIAL_OPERATION_UNION, follow);
        std::vector<uint32_t> ids;
        for (const OperationSnapshot& snapshot : regeneration->getDependencies()) {
            ids.push_back(snapshot.id);
        }
        return ids;
    }
    std::vector<std::pair<int32_t, std::u16string>> messages() const {
        std::vector<std::pair<int32_t, std::u16string>> out;
        for (const QueuedMessage& m : regeneration->getMessageHistory()) {
            out.emplace_back(m.kind, m.text);
        }
        return out;
    }
    // Messages name an operation by its position in the host's list, which is not its identifier.
    static uint32_t position(uint32_t id) { return mastercam::Operation(id).getIndex(); }
    static std::u16string described(uint32_t id) {
        const mastercam::Operation operation(id);
        return toWide(operation.getName()) + u" " + getOperationToolText(operation);
    }

    // Kept after dependencies() returns so that its messages and its failed state can still be
    // read.
    std::unique_ptr<Regenerate> regeneration;
};

}  // namespace

// With the source at 0 the stored reference to `a` is ignored, without a message. With the default
// source of 1 the search needs the application context and throws once that is gone.
TEST_F(DependenciesTest, NoRestFromOperationsNoDependencies) {
    const uint32_t a = add();
    const uint32_t self = add();
    dependOn(self, a);
    EXPECT_TRUE(dependencies(self, true, false, 0).empty());
    EXPECT_TRUE(messages().empty());
    ApplicationContext::destroy();
    EXPECT_THROW(dependencies(self, true, false), NullPointerException);
}

// The two operations refer to each other. Following from self to `a` leads back to self, which
// gives the error first; `a` is still returned and reported, though the regeneration counts as
// failed.
TEST_F(DependenciesTest, ALoopIsAnErrorAndTheListStillComes) {
    const uint32_t self = add();
    const uint32_t a = add();
    dependOn(self, a);
    dependOn(a, self);
    EXPECT_EQ(dependencies(self, true, false), (std::vector<uint32_t>{a}));
    EXPECT_EQ(
        messages(),
        (std::vector<std::pair<int32_t, std::u16string>>{
            {MESSAGE_ERROR,
             format(u"Dependency-loop due to dependency of operation %1 on this operation.", position(a))},
            {MESSAGE_INFORMATION,
             format(u"This operation depends on operation %1 (%2)", position(a), described(a))},
        }));
    EXPECT_TRUE(regeneration->hasFailed());
}

TEST_F(DependenciesTest, AnInvalidDependencyFurtherOnIsNamed) {
    const uint32_t a = add();
    const uint32_t self = add();
    dependOn(self, a);
    // No operation has the identifier 0, so the broken link sits one step beyond self and is found
    // by following `a`.
    dependOn(a, 0);
    dependencies(self, true, false);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages()[0],
              (std::pair<int32_t, std::u16string>{
                  MESSAGE_ERROR, format(u"Operation %1 depends on invalid operation.", position(a))}));
}

// Self stands last, after a stock model, a face mill, an operation of group 2, one of the host's
// own kinds and a C-hook operation without stored parameters. Of these five, the search among
// earlier operations keeps two.
TEST_F(DependenciesTest, KindsOfOperationsAndTheGroupFilter) {
    const uint32_t stock = add(TOOL_FLAT_END_MILL, 2, mastercam::OP_TYPE_STOCK_MODEL);
    const uint32_t faceMill = add(TOOL_FACE_MILL);
    const uint32_t otherGroup = add(TOOL_FLAT_END_MILL, 2);
    const uint32_t host = add(TOOL_BALL_END_MILL, 1, 1);
    const uint32_t unknown = add();
    const uint32_t self = add();
    // Storing parameters is what sets this C-hook operation apart from `unknown`; the source of 0
    // gives it no dependencies of its own.
    Parameters known;
    known.set(ID::REST_MATERIAL_SOURCE, 0);
    OperationCache::setParameters(otherGroup, known);
    // Rest material from the last one before, with every earlier operation.
    dependOn(self, unknown, true);

    const std::vector<uint32_t> all = dependencies(self, false, false);
    EXPECT_EQ(all, (std::vector<uint32_t>{otherGroup, host}));  // ascending identifiers
    const auto found = messages();
    // Looks for a message anywhere in the history, so the test does not fix the order in which the
    // operations are reported.
    const auto has = [&](int32_t kind, const std::u16string& text) {
        return std::find(found.begin(), found.end(), std::pair<int32_t, std::u16string>{kind, text}) !=
               found.end();
    };
    EXPECT_TRUE(has(MESSAGE_WARNING, u"Dependency on operation " + getOperationDisplayNameById(faceMill) +
                                         u" is ignored due to unsupported tool type."));
    EXPECT_TRUE(has(MESSAGE_WARNING, u"Dependency on unknown C-hook operation " +
                                         getOperationDisplayNameById(unknown) + u" is ignored."));
    EXPECT_TRUE(has(MESSAGE_INFORMATION,
                    u"This operation depends on operation " + getOperationDisplayNameById(host) + u"."));

    // The same group only: the other group's operation goes silently.
    EXPECT_EQ(dependencies(self, false, true), (std::vector<uint32_t>{host}));

    // A stock model stays whatever its group.
    dependOn(self, stock);
    // The stock model is in group 2 and self in group 1, yet the same-group switch does not remove
    // it. The dependOn call above replaced the earlier set, so the search is no longer for
    // previous operations.
    EXPECT_EQ(dependencies(self, false, true), (std::vector<uint32_t>{stock}));
    EXPECT_EQ(messages().back(),
              (std::pair<int32_t, std::u16string>{
                  MESSAGE_INFORMATION, format(u"This operation depends on stock model operation %1 (%2)",
                                              position(stock), described(stock))}));
}
