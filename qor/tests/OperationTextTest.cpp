/*
 * Checks how an operation's text is stored in the host's entity database and read back from it.
 * Some tests plant raw text records and read them through MasterCam; others write through
 * MasterCam and then look at the record's bytes or the entity count. The text of an operation is
 * found by three things together: the entity is live, its operation id matches and its field is 0.
 * The fixture's host scope spans each test body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/MasterCam.h"

namespace {

using mastercam::control::addEntity;
using mastercam::control::entityCount;
using mastercam::control::findEntity;

// A raw text entity as earlier versions stored it.
mastercam::DB_LIST_ENT* addText(int32_t opId, int16_t field, const std::u16string& text) {
    auto record = std::make_unique<mastercam::ent>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::ent));
    record->id = mastercam::TEXT_ID;
    record->tx.op_idn = opId;
    record->tx.field = field;
    // Because the record was zeroed, a text under 520 units ends in a zero; one of 520 or more
    // fills the array and has no terminator.
    std::memcpy(record->tx.text, text.data(), std::min(text.size(), size_t{520}) * sizeof(char16_t));
    return addEntity(*record);
}

// The only text entity of the database.
const mastercam::ent* onlyText() {
    // Walks the whole list rather than stopping at the first hit, so that a second text entity is
    // reported. The result is null when there is none.
    const mastercam::ent* found = nullptr;
    for (mastercam::DB_LIST_ENT* node = mastercam::db_start(); node != nullptr;
         node = mastercam::db_next(node)) {
        const mastercam::ent* record = findEntity(node);
        if (record->id == mastercam::TEXT_ID) {
            EXPECT_EQ(found, nullptr) << "more than one text entity";
            found = record;
        }
    }
    return found;
}

class OperationTextTest : public ::testing::Test {
protected:
    mastercam::control::HostScope host;
};

}  // namespace

TEST_F(OperationTextTest, NewEntityHoldsIdFieldAndTextAtTheirOffsets) {
    ASSERT_TRUE(MasterCam::writeOperationText(0x01020304, u"Pocket \u00e4"));
    const mastercam::ent* record = onlyText();
    ASSERT_NE(record, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    int32_t id = 0;
    // Starts at -1 so that the 0 expected below has to come from the record.
    int16_t field = -1;
    std::memcpy(&id, bytes + 80, sizeof id);
    std::memcpy(&field, bytes + 104, sizeof field);
    EXPECT_EQ(record->id, 0x40000);
    EXPECT_EQ(record->flags & mastercam::ENT_LIVE, mastercam::ENT_LIVE);
    EXPECT_EQ(id, 0x01020304);
    EXPECT_EQ(field, 0);
    // "Pocket ä" is 8 units, so bytes 106 to 121 are compared, directly after the two-byte field
    // at 104.
    std::u16string stored(8, u'?');
    std::memcpy(stored.data(), bytes + 106, 8 * sizeof(char16_t));
    EXPECT_EQ(stored, std::u16string(u"Pocket \u00e4"));
    EXPECT_EQ(MasterCam::readOperationText(0x01020304), u"Pocket \u00e4");
}

TEST_F(OperationTextTest, RoundTripKeepsAtMost520Characters) {
    struct Case {
        size_t length;
        size_t expected;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{519, 519}, Case{520, 520}, Case{521, 520}, Case{2000, 520}}) {
        mastercam::control::HostScope fresh;
        std::u16string text;
        for (size_t i = 0; i < c.length; ++i) {
            text += static_cast<char16_t>(u'a' + i % 26);
        }
        ASSERT_TRUE(MasterCam::writeOperationText(7, text)) << c.length;
        EXPECT_EQ(MasterCam::readOperationText(7), text.substr(0, c.expected)) << c.length;
    }
}

TEST_F(OperationTextTest, RewriteReplacesTheOperationsTextInPlace) {
    addText(3, 0, u"other operation");
    addText(5, 1, u"same id, another field");
    ASSERT_TRUE(MasterCam::writeOperationText(5, u"a long first text"));
    const size_t count = entityCount();
    // The second text is shorter on purpose: without a new terminator the entity would read back
    // as "shortg first text".
    ASSERT_TRUE(MasterCam::writeOperationText(5, u"short"));
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(MasterCam::readOperationText(5), u"short");
    EXPECT_EQ(MasterCam::readOperationText(3), u"other operation");
}

TEST_F(OperationTextTest, ReaderTakesTheFirstLiveTextOfTheOperation) {
    mastercam::DB_LIST_ENT* dead = addText(9, 0, u"deleted");
    mastercam::control::setEntityFlags(dead, 0);
    addText(9, 2, u"another field");
    // With no zero to stop at, the reader has to end at 520 units by itself.
    addText(9, 0, std::u16string(520, u'x'));  // no terminating zero
    addText(9, 0, u"second");
    EXPECT_EQ(MasterCam::readOperationText(9), std::u16string(520, u'x'));
    EXPECT_EQ(MasterCam::readOperationText(10), u"");
    EXPECT_EQ(MasterCam::readOperationText(0), u"");
}

TEST_F(OperationTextTest, IdentifierZeroAndARefusedStoreWriteNothing) {
    const size_t count = entityCount();
    EXPECT_FALSE(MasterCam::writeOperationText(0, u"text"));
    // Set after the call with identifier 0, so that call's refusal cannot come from the fault.
    mastercam::control::injectFault("store_ent");
    EXPECT_FALSE(MasterCam::writeOperationText(4, u"text"));
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(MasterCam::readOperationText(4), u"");
}
