/*
 * Checks how the cache mirrors the host's operations: which ones it lists, which it takes for the
 * add-in's own, and what it keeps beside them (parameter sets, messages and small values). Tests
 * add operations through the fixture, which restarts the session and refreshes the cache after
 * each add, then change a record or the cache and look at which side the next answer comes from.
 * Several tests therefore turn on the difference between refresh, update, clear and erase. The
 * last one goes past the cache and loads a parameter set straight from an operation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "qor/NotFoundException.h"
#include "qor/mastercam/MastercamDocument.h"
#include "qor/mastercam/Operation.h"
#include "qor/tests/OperationCacheFixture.h"

using ID = ParameterID;

namespace {

// The tests count on these bytes not being readable as a parameter set: a C-hook operation that
// stores them is listed by the host but is not one of the add-in's.
std::vector<uint8_t> damagedBlock() { return std::vector<uint8_t>(64, 0xEE); }

// Writes byte 0 alone, which is enough for a value whose presence matters and not its contents.
OperationCache::OperationValue keptValue(uint8_t first) {
    OperationCache::OperationValue value;
    value.bytes[0] = first;
    return value;
}

}  // namespace

TEST_F(OperationCacheTest, ListsTheAddinOperationsInHostOrderAndExcludesTheOthers) {
    const uint32_t pocket = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    const uint32_t hostOwn = addOperation(mastercam::OP_TYPE_TWO);
    const uint32_t damaged = addOperation(mastercam::OP_TYPE_CHOOK, damagedBlock());
    const uint32_t scallop = addStored(Parameters(Strategy::SCALLOP, UNIT_MILLIMETERS));

    // The full list holds all four identifiers, but the add-in's list leaves out two for different
    // reasons: one has a foreign operation type, the other the right type with unreadable bytes.
    EXPECT_EQ(OperationCache::getIds(), (std::vector<uint32_t>{pocket, hostOwn, damaged, scallop}));
    EXPECT_EQ(OperationCache::getQorOperations(), (std::vector<uint32_t>{pocket, scallop}));
    EXPECT_FALSE(OperationCache::contains(hostOwn));
    EXPECT_FALSE(OperationCache::contains(999));
    // The document answers through the cache.
    MastercamDocument document;
    EXPECT_EQ(document.getOperations(), (std::vector<uint32_t>{pocket, scallop}));
    EXPECT_TRUE(document.isOwnOperation(scallop));
    EXPECT_FALSE(document.isOwnOperation(hostOwn));

    // A repaired record stays excluded until the next refresh.
    const std::vector<uint8_t> stream = writeParameterStream(Parameters(Strategy::PENCIL, UNIT_MILLIMETERS));
    // Writes into the host's record behind the cache's back, so the cached verdict on this
    // operation is now out of date.
    ASSERT_TRUE(mastercam::setMetaInformation(mastercam::Operation(damaged).getRecord(), stream.data(),
                                              stream.size()));
    EXPECT_FALSE(OperationCache::contains(damaged));
    OperationCache::refresh();
    EXPECT_TRUE(OperationCache::contains(damaged));
    // The repaired operation comes back at its place in the host's order, between the other two,
    // and is not appended at the end.
    EXPECT_EQ(OperationCache::getQorOperations(), (std::vector<uint32_t>{pocket, damaged, scallop}));
}

TEST_F(OperationCacheTest, ParameterSetsAreCopiesAndMissingOnesThrow) {
    const uint32_t id = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    const uint32_t hostOwn = addOperation(mastercam::OP_TYPE_TWO);

    // Zero and a foreign operation are both misses: the find form reports them by an invalid
    // result, the get form by an exception.
    EXPECT_FALSE(OperationCache::findParameters(0).isValid());
    EXPECT_THROW(OperationCache::getParameters(0), NotFoundException);
    EXPECT_THROW(OperationCache::getParameters(hostOwn), NotFoundException);
    EXPECT_FALSE(OperationCache::findParameters(hostOwn).isValid());

    Parameters copy = OperationCache::getParameters(id);
    EXPECT_EQ(copy.get<Strategy::Type>(ID::STRATEGY), Strategy::POCKET);
    // Changes the caller's copy alone. The lookup that follows must still say POCKET, until
    // setParameters hands the copy back.
    copy.set(ID::STRATEGY, Strategy::PENCIL);
    EXPECT_EQ(OperationCache::findParameters(id)->get<Strategy::Type>(ID::STRATEGY), Strategy::POCKET);
    OperationCache::setParameters(id, copy);
    EXPECT_EQ(OperationCache::findParameters(id)->get<Strategy::Type>(ID::STRATEGY), Strategy::PENCIL);

    // Erase forgets the set (it is read again) and the messages; clear keeps messages.
    OperationCache::setMessages(id, {QueuedMessage{u"done", 0, 0}});
    OperationCache::clear();
    EXPECT_EQ(OperationCache::getMessages(id).size(), 1u);
    // setParameters changed the cached set and not the host's record. Once clear drops the cached
    // PENCIL, the set is read from the record again and is POCKET.
    EXPECT_EQ(OperationCache::findParameters(id)->get<Strategy::Type>(ID::STRATEGY), Strategy::POCKET);
    OperationCache::erase(id);
    EXPECT_TRUE(OperationCache::getMessages(id).empty());
}

TEST_F(OperationCacheTest, UpdateFollowsTheHostList) {
    const uint32_t first = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    // Built by hand because the fixture's addOperation would refresh the whole cache and leave
    // nothing for update to do.
    mastercam::operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = mastercam::OP_TYPE_TWO;
    const auto added = static_cast<uint32_t>(mastercam::control::addOperation(record));
    // The session has to be taken anew before update, so that the host list it consults includes
    // the added operation.
    MasterCam::beginSession();
    OperationCache::update(added);
    OperationCache::update(first);  // listed already: not listed twice
    OperationCache::update(999);    // not in the host: not listed
    EXPECT_EQ(OperationCache::getIds(), (std::vector<uint32_t>{first, added}));
    // Being listed does not make it the add-in's: the identifier is in getIds, yet contains
    // refuses it for its type.
    EXPECT_FALSE(OperationCache::contains(added));
}

TEST_F(OperationCacheTest, KeptValuesGoWithTheOperation) {
    const uint32_t id = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    OperationCache::OperationValue value;
    value.bytes[0] = 7;
    // Sets a byte far from the first as well, so the comparison below covers more than the start
    // of the value.
    value.bytes[23] = 9;
    struct Case {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas below captures anything.
        void (*forget)(uint32_t);
    };
    for (const Case& c : {Case{"erase", [](uint32_t i) { OperationCache::erase(i); }},
                          Case{"clear", [](uint32_t) { OperationCache::clear(); }},
                          Case{"refresh", [](uint32_t) { OperationCache::refresh(); }},
                          Case{"update", [](uint32_t i) { OperationCache::update(i); }}}) {
        SCOPED_TRACE(c.what);
        OperationCache::setValue(id, value);
        // No operation has this identifier, yet a value can be kept under it. It serves as the
        // neighbour that erase and update must leave alone.
        OperationCache::setValue(id + 1, keptValue(1));
        EXPECT_EQ(OperationCache::findValue(id), value);
        c.forget(id);
        EXPECT_FALSE(OperationCache::findValue(id).has_value());
        // Erase and update forget only the operation they are given.
        EXPECT_EQ(OperationCache::findValue(id + 1).has_value(), c.what[0] == 'e' || c.what[0] == 'u');
        // Drops the neighbour's value, which erase and update leave behind, so that each case
        // starts with nothing kept.
        OperationCache::clear();
    }
}

// Runs setMessages on a second thread against erase and contains on this one. Both loops walk the
// same three identifiers, id to id + 2, so they keep meeting on the same entries.
TEST_F(OperationCacheTest, MessagesStoredFromWorkersWhileTheInterfaceErases) {
    const uint32_t id = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    std::atomic<bool> stop = false;
    std::thread worker([&] {
        for (int i = 0; !stop; ++i) {
            OperationCache::setMessages(id + static_cast<uint32_t>(i % 3), {QueuedMessage{u"run", 0, 2}});
        }
    });
    for (int i = 0; i < 2000; ++i) {
        OperationCache::erase(id + static_cast<uint32_t>(i % 3));
        // Every third pass has just erased this very operation. It must still count as the
        // add-in's, because erasing forgets what was cached and not the operation itself.
        EXPECT_TRUE(OperationCache::contains(id));
    }
    stop = true;
    // The worker must have ended before the last message is stored, or it could overwrite that
    // message and the final comparison would depend on timing.
    worker.join();
    OperationCache::setMessages(id, {QueuedMessage{u"last", 0, 1}});
    EXPECT_EQ(OperationCache::getMessages(id), (std::vector<QueuedMessage>{{u"last", 0, 1}}));
}

TEST_F(OperationCacheTest, LoadFromOperationReadsTheStoredSetAndTheRecordFields) {
    Parameters stored(Strategy::SCALLOP, UNIT_INCHES);
    // 0.125 is a power of two and so exact in binary, which lets the loaded value be compared with
    // plain equality.
    stored.set(ID{20075}, 0.125);
    const uint32_t id = addStored(stored);
    // Name and program number are written to the record after the set was stored, so title and
    // programNumber can only match below if loading reads them from the record's own fields.
    mastercam::Operation(id).setName("Finish walls");
    mastercam::Operation(id).setProgramNumber(42);

    Parameters loaded;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(id, loaded, warnings));
    EXPECT_EQ(loaded.get<Strategy::Type>(ID::STRATEGY), Strategy::SCALLOP);
    EXPECT_EQ(loaded.get<double>(ID{20075}), 0.125);
    EXPECT_EQ(loaded.title, u"Finish walls");
    EXPECT_EQ(loaded.programNumber, 42u);
    // Completed with the built-in defaults of the strategy.
    EXPECT_EQ(loaded.size(), Parameters(Strategy::SCALLOP, UNIT_INCHES).size());

    const uint32_t damaged = addOperation(mastercam::OP_TYPE_CHOOK, damagedBlock());
    const uint32_t empty = addOperation(mastercam::OP_TYPE_CHOOK);
    std::vector<uint8_t> legacy(1090, 0);
    std::memcpy(legacy.data(), mastercam::kLegacyTag, sizeof mastercam::kLegacyTag);
    const uint32_t old = addOperation(mastercam::OP_TYPE_CHOOK, legacy);
    // Carries a perfectly readable set, so the operation type alone must make this load fail.
    const uint32_t hostOwn = addOperation(mastercam::OP_TYPE_TWO, writeParameterStream(stored));
    // Six ways to have nothing to load: no identifier, an unknown one, unreadable bytes, no block,
    // a block that starts with the legacy tag, and a foreign type.
    for (uint32_t none : {0u, 999u, damaged, empty, old, hostOwn}) {
        Parameters untouched;
        EXPECT_FALSE(Parameters::loadFromOperation(none, untouched, warnings)) << none;
        // Nothing of a failed load but the version the stored set names.
        for (const ID version : {ID::MAJOR, ID::MINOR, ID::MICRO, ID::BUILD}) {
            untouched.erase(version);
        }
        EXPECT_TRUE(untouched.empty()) << none;
    }
}
