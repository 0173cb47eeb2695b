#include <gtest/gtest.h>

#include <cstring>

#include "qor/regeneration/background/OperationSelection.h"
#include "qor/tests/OperationCacheFixture.h"

namespace {

class OperationSelectionTest : public OperationCacheTest {
protected:
    // An operation of the add-in (or of the host), selected or not.
    uint32_t add(bool selected, bool addin = true) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = addin ? mastercam::OP_TYPE_CHOOK : 1;
        record.selected = selected ? 1 : 0;
        if (addin) {
            const std::vector<uint8_t> block =
                writeParameterStream(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
            mastercam::setMetaInformation(&record, block.data(), block.size());
        }
        const auto id = static_cast<uint32_t>(mastercam::control::addOperation(record));
        MasterCam::beginSession();
        OperationCache::refresh();
        return id;
    }
};

}  // namespace

TEST_F(OperationSelectionTest, SelectedOperationsOfTheAddin) {
    const uint32_t host = add(true, false);
    const uint32_t first = add(false);
    const uint32_t second = add(true);
    const uint32_t third = add(true);
    const auto another = [](uint32_t id) { return isAnotherQorOperationSelected(mastercam::Operation(id)); };

    EXPECT_FALSE(another(first));  // not selected itself, though others are
    EXPECT_TRUE(another(second));
    EXPECT_TRUE(isFirstPendingQorOperation(first));
    EXPECT_TRUE(isFirstPendingQorOperation(second));  // the host's selected operation does not count
    EXPECT_FALSE(isFirstPendingQorOperation(third));
    EXPECT_FALSE(isFirstPendingQorOperation(host));

    // Alone among the add-in's operations a selected one has no other.
    mastercam::Operation unselect(third);
    unselect.setSelected(false);
    ASSERT_TRUE(MasterCam::flush(unselect));
    MasterCam::beginSession();
    EXPECT_FALSE(another(second));
}
