#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Operations.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

class OperationMaintenanceTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    // A further operation of the type, in the host and the table.
    static uint32_t addOperation(int16_t type, int32_t slot = 0) {
        // The record is cleared as raw bytes, so fields not set here are 0; the dump test relies
        // on that for its second program number.
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = type;
        record.tl_slot = slot;
        const auto id = static_cast<uint32_t>(control::addOperation(record));
        // The record went straight to the host, so the table has to be read again before the new
        // id can be used through it.
        MasterCam::reloadOperations();
        return id;
    }
    // The position in the result is the hook kind, 0 to 7. An operation without hooks gives eight
    // empty strings, which the tests compare with a vector of eight.
    static std::vector<std::string> hookNames(uint32_t id) {
        std::vector<std::string> names;
        for (int kind = 0; kind < 8; ++kind) {
            names.push_back(mastercam::Operation(id).getHookName(kind));
        }
        return names;
    }
};

}  // namespace

TEST_F(OperationMaintenanceTest, RegenerationIsAskedOfTheHostWithTheOperationMadeCurrent) {
    const auto id = static_cast<uint32_t>(opId);
    control::clearCalls();
    // Id 0 is refused before the host is asked, hence the empty log.
    EXPECT_FALSE(MasterCam::Operation::regenerateNCI(0));
    EXPECT_TRUE(control::calls().empty());

    operation().setProgramNumber(77);  // only in the table's copy
    EXPECT_TRUE(MasterCam::Operation::regenerateNCI(id));
    EXPECT_EQ(control::calls(), (std::vector<std::string>{"nci_manager " + std::to_string(id) + " 8 0"}));
    ASSERT_NE(mastercam::cur_op(), nullptr);
    EXPECT_EQ(mastercam::cur_op()->op_idn, opId);
    // The 77 was never flushed by the test, so finding it in the current record shows that
    // regeneration passes on the table's copy.
    EXPECT_EQ(mastercam::cur_op()->program_number, 77);

    control::injectFault("nci_manager 8");
    EXPECT_FALSE(MasterCam::Operation::regenerateNCI(id));
    EXPECT_FALSE(MasterCam::Operation::regenerateNCI(99));  // the host does not list it
}

TEST_F(OperationMaintenanceTest, DetachingAToolClearsItsSlotInTheRecordsAndTheirEntities) {
    const uint32_t first = addOperation(mastercam::OP_TYPE_CHOOK, 5);
    // Type 3 differs from the first operation's type: detaching goes by slot, not by type.
    const uint32_t second = addOperation(3, 5);
    const uint32_t other = addOperation(mastercam::OP_TYPE_CHOOK, 6);
    MasterCam::detachToolFromOperations(5);
    for (uint32_t id : {first, second}) {
        const mastercam::operation* live = control::findOperation(static_cast<int32_t>(id));
        EXPECT_EQ(live->tl_slot, 0) << id;
        // The entity behind eptr carries a copy of the operation, which has to be cleared along
        // with the live record.
        mastercam::ent entity;
        ASSERT_EQ(mastercam::get_ent_from_eptr(live->eptr, &entity), 0);
        EXPECT_EQ(entity.op.tl_slot, 0) << id;
    }
    EXPECT_EQ(control::findOperation(static_cast<int32_t>(other))->tl_slot, 6);
}

TEST_F(OperationMaintenanceTest, OldOperationsAreUpgradedOnlyWhenTheUserAgrees) {
    const auto old = static_cast<uint32_t>(opId);
    const uint32_t current = addOperation(mastercam::OP_TYPE_CHOOK);
    const uint32_t foreign = addOperation(3);
    // With this hook name stored, the operation counts as up to date and does not cause a question
    // by itself.
    mastercam::Operation(current).setHookName(mastercam::HOOK_MULTI_THREADABLE, "is_multi_threadable");
    ASSERT_TRUE(MasterCam::flush(mastercam::Operation(current)));
    mastercam::CWnd parent;

    // Closed or answered No: nothing changes.
    EXPECT_FALSE(MasterCam::upgradeOperations(&parent));
    EXPECT_EQ(control::shownMessages(),
              (std::vector<std::string>{"Upgrade Operations: You need to upgrade old operations to use "
                                        "multi-threading.\n\nYou will be required to regenerate."}));
    // 7 is the Windows result for No, and 6 further down is the one for Yes.
    control::queueModal("MessageBoxYesNo", [] { return 7; });
    EXPECT_FALSE(MasterCam::upgradeOperations(&parent));
    EXPECT_EQ(hookNames(old), std::vector<std::string>(8));

    control::queueModal("MessageBoxYesNo", [&parent] {
        EXPECT_FALSE(parent.IsWindowEnabled());
        return 6;
    });
    control::clearCalls();
    EXPECT_TRUE(MasterCam::upgradeOperations(&parent));
    const std::vector<std::string> all{"hook_parameters",     "hook_tool", "hook_regenerate",
                                       "hook_geometry",       "",          "",
                                       "is_multi_threadable", "is_no_tool"};
    EXPECT_EQ(hookNames(old), all);
    EXPECT_TRUE(MasterCam::isMultiThreadable(old));
    EXPECT_EQ(hookNames(foreign), std::vector<std::string>(8));
    const std::vector<std::string> calls = control::calls();
    const std::string id = std::to_string(old);
    // The search for call 21 starts at call 2 of the same operation, so it checks their order
    // while allowing other calls between them.
    const auto write = std::find(calls.begin(), calls.end(), "operation_manager 2 " + id);
    ASSERT_NE(write, calls.end());
    EXPECT_NE(std::find(write, calls.end(), "operation_manager 21 " + id), calls.end());

    // Nothing left to upgrade: the user is not asked again.
    EXPECT_TRUE(MasterCam::upgradeOperations(&parent));
    EXPECT_EQ(control::shownMessages().size(), 3u);
}

TEST_F(OperationMaintenanceTest, DumpWritesEachRawRecordIntoAFolderOfItsOwn) {
    qortest::TempFolder folder;
    const uint32_t second = addOperation(3);
    operation().setProgramNumber(42);
    ASSERT_TRUE(MasterCam::flush(operation()));
    const std::filesystem::path dump(MasterCam::dumpOperations());
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.parent_path().filename(), "lmrx");
    for (uint32_t id : {static_cast<uint32_t>(opId), second}) {
        const std::string bytes = qortest::readFile(dump / (std::to_string(id) + ".bin"));
        // The size is asserted first because the copy below reads a whole record from these bytes.
        ASSERT_EQ(bytes.size(), sizeof(mastercam::operation)) << id;
        mastercam::operation record;
        std::memcpy(static_cast<void*>(&record), bytes.data(), sizeof record);
        EXPECT_EQ(record.op_idn, static_cast<int32_t>(id));
        EXPECT_EQ(record.program_number, id == second ? 0 : 42);
    }
}
