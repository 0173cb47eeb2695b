#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"

using namespace mastercam;

namespace {

operation blankRecord(int32_t id = 0) {
    operation record;
    std::memset(&record, 0, sizeof record);
    record.op_idn = id;
    return record;
}

int32_t create(const char16_t* name = u"") {
    operation record = blankRecord();
    record.opcode = OP_TYPE_CHOOK;
    std::memcpy(record.name, name, std::char_traits<char16_t>::length(name) * 2);
    bool ok = false;
    operation_manager(&record, OPMGR_CREATE, &ok);
    return ok ? record.op_idn : 0;
}

std::vector<int32_t> listedIds() {
    std::vector<int32_t> ids;
    for (operation* record : TpMainOpMgr.GetMainOpList().ops) {
        ids.push_back(record->op_idn);
    }
    return ids;
}

int32_t entityTime(int32_t id) {
    ent entity;
    const operation* live = control::findOperation(id);
    return live != nullptr && get_ent_from_eptr(live->eptr, &entity) == 0 ? entity.time_stamp : -1;
}

class OperationDatabaseTest : public ::testing::Test {
protected:
    control::HostScope host;
};

}  // namespace

TEST_F(OperationDatabaseTest, CreateHandsOutIdsInListOrderAndReusesTheHighestAfterDelete) {
    control::setTime(1000);
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(create(), 2);
    EXPECT_EQ(create(), 3);
    EXPECT_EQ(listedIds(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(control::findOperation(2)->opcode, OP_TYPE_CHOOK);
    EXPECT_EQ(entityTime(2), 1000);

    operation victim = blankRecord(3);
    EXPECT_TRUE(operation_manager(&victim, OPMGR_DELETE, nullptr));
    EXPECT_EQ(create(), 3);
    victim.op_idn = 2;
    EXPECT_TRUE(operation_manager(&victim, OPMGR_DELETE, nullptr));
    EXPECT_FALSE(operation_manager(&victim, OPMGR_DELETE, nullptr));
    EXPECT_EQ(create(), 4);
    EXPECT_EQ(listedIds(), (std::vector<int32_t>{1, 3, 4}));
}

TEST_F(OperationDatabaseTest, WriteKeepsTheHostsEntityAndStampsIt) {
    control::setTime(1000);
    int32_t id = create();
    operation record = blankRecord(id);
    ASSERT_TRUE(operation_manager(&record, OPMGR_READ, nullptr));
    DB_LIST_ENT* eptr = record.eptr;
    record.eptr = nullptr;
    record.program_number = 77;
    control::setTime(2000);
    ASSERT_TRUE(operation_manager(&record, OPMGR_WRITE, nullptr));

    const operation* live = control::findOperation(id);
    EXPECT_EQ(live->program_number, 77);
    EXPECT_EQ(live->eptr, eptr);
    ent entity;
    ASSERT_EQ(get_ent_from_eptr(eptr, &entity), 0);
    EXPECT_EQ(entity.time_stamp, 2000);
    EXPECT_EQ(entity.id, ENT_OPERATION);
    EXPECT_EQ(entity.op.program_number, 77);

    record.op_idn = 99;
    EXPECT_FALSE(operation_manager(&record, OPMGR_WRITE, nullptr));
    EXPECT_FALSE(operation_manager(&record, OPMGR_READ, nullptr));
    EXPECT_FALSE(operation_manager(&record, OPMGR_REFRESH, nullptr));
    EXPECT_FALSE(operation_manager(&record, 3, nullptr));
    EXPECT_FALSE(operation_manager(nullptr, OPMGR_WRITE, nullptr));
}

TEST_F(OperationDatabaseTest, DuplicatePlacesTheCopyAfterItsSourceWithANewId) {
    create(u"first");
    create(u"second");
    operation copy = blankRecord(1);
    ASSERT_TRUE(operation_manager(&copy, OPMGR_READ, nullptr));
    bool ok = false;
    operation_manager(&copy, OPMGR_DUPLICATE, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy.op_idn, 3);
    EXPECT_EQ(listedIds(), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(std::u16string(control::findOperation(3)->name), u"first");
    EXPECT_NE(control::findOperation(3)->eptr, control::findOperation(1)->eptr);
}

TEST_F(OperationDatabaseTest, CheckAnswersForTheCurrentRecordOfAListedOperation) {
    int32_t id = create();
    ASSERT_NE(cur_op(), nullptr);
    EXPECT_FALSE(operation_manager(cur_op(), OPMGR_CHECK, nullptr));
    cur_op()->op_idn = id;
    EXPECT_TRUE(operation_manager(cur_op(), OPMGR_CHECK, nullptr));
    operation other = *cur_op();
    EXPECT_FALSE(operation_manager(&other, OPMGR_CHECK, nullptr));
    control::setCurrentOperationRecord(false);
    EXPECT_EQ(cur_op(), nullptr);
}

TEST_F(OperationDatabaseTest, AnInjectedFaultRefusesOneCallAndChangesNothing) {
    int32_t id = create();
    operation record = blankRecord(id);
    ASSERT_TRUE(operation_manager(&record, OPMGR_READ, nullptr));
    record.program_number = 5;
    control::injectFault("operation_manager 2", 2);
    EXPECT_TRUE(operation_manager(&record, OPMGR_WRITE, nullptr));
    record.program_number = 6;
    bool ok = true;
    EXPECT_FALSE(operation_manager(&record, OPMGR_WRITE, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(control::findOperation(id)->program_number, 5);
    EXPECT_TRUE(operation_manager(&record, OPMGR_WRITE, nullptr));

    control::injectFault("operation_manager 11");
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(control::operationCount(), 1u);
    std::vector<std::string> log = control::calls();
    EXPECT_EQ(log.back(), "operation_manager 11 0");
}

TEST_F(OperationDatabaseTest, ListManagerHandsOutCopiesOfOperationsAndTools) {
    create(u"a");
    create(u"b");
    tp_tool tool;
    std::memset(&tool, 0, sizeof tool);
    tool.slot = 4;
    tool.dia = 6.0;
    ASSERT_TRUE(control::setTool(tool));
    tool.slot = 2;
    tool.dia = 10.0;
    ASSERT_TRUE(control::setTool(tool));

    void* list = nullptr;
    ASSERT_EQ(list_manager(LIST_OPERATIONS, u"", LIST_GET, &list), 2);
    auto* node = static_cast<op_list*>(list);
    EXPECT_EQ(std::u16string(node->op.name), u"a");
    node->op.name[0] = u'z';  // a copy: the live record stays
    EXPECT_EQ(std::u16string(node->next->op.name), u"b");
    EXPECT_EQ(node->next->next, nullptr);
    EXPECT_EQ(std::u16string(control::findOperation(1)->name), u"a");
    EXPECT_EQ(list_manager(LIST_OPERATIONS, u"", LIST_RELEASE, &list), 0);
    EXPECT_EQ(list, nullptr);

    ASSERT_EQ(list_manager(LIST_TOOLS, u"", LIST_GET, &list), 2);
    auto* tools = static_cast<tool_list*>(list);
    EXPECT_EQ(tools->tool.slot, 2);
    EXPECT_EQ(tools->next->tool.dia, 6.0);
    list_manager(LIST_TOOLS, u"", LIST_RELEASE, &list);

    EXPECT_EQ(list_manager(2, u"", LIST_GET, &list), -1);
    EXPECT_EQ(list_manager(LIST_OPERATIONS, u"", 7, &list), -1);
}

TEST_F(OperationDatabaseTest, MainListLooksUpByIdAndPosition) {
    create();
    create();
    TpOpList list = TpMainOpMgr.GetMainOpList();
    EXPECT_EQ(list.IndexByID(2), 1);
    EXPECT_EQ(list.IndexByID(5), -1);
    EXPECT_EQ(list.OpByID(2)->op_idn, 2);
    EXPECT_EQ(list.OpByID(0), nullptr);
}

TEST_F(OperationDatabaseTest, EntityReadsRefuseUnknownNodesAndInjectedFaults) {
    int32_t id = create();
    ent entity;
    EXPECT_EQ(get_ent_from_eptr(nullptr, &entity), -1);
    auto* stranger = reinterpret_cast<DB_LIST_ENT*>(&entity);
    EXPECT_EQ(get_ent_from_eptr(stranger, &entity), -1);
    control::injectFault("get_ent_from_eptr");
    EXPECT_EQ(get_ent_from_eptr(control::findOperation(id)->eptr, &entity), -1);
    EXPECT_EQ(get_ent_from_eptr(control::findOperation(id)->eptr, &entity), 0);
}

TEST_F(OperationDatabaseTest, DocumentUnitAndMillingTypes) {
    struct Case {
        control::DocumentUnit unit;
        bool metric;
        bool english;
    } cases[] = {{control::DocumentUnit::METRIC, true, false},
                 {control::DocumentUnit::ENGLISH, false, true},
                 {control::DocumentUnit::NEITHER, false, false}};
    for (const Case& c : cases) {
        control::setDocumentUnit(c.unit);
        EXPECT_EQ(IsMetric(), c.metric);
        EXPECT_EQ(IsEnglish(), c.english);
    }
    EXPECT_EQ(op_is_milling(OP_TYPE_CHOOK), 1);
    EXPECT_EQ(op_is_milling(OP_TYPE_STOCK_MODEL), 0);
    control::setMillingTypes({139});
    EXPECT_EQ(op_is_milling(OP_TYPE_CHOOK), 0);
    EXPECT_EQ(op_is_milling(OP_TYPE_STOCK_MODEL), 1);
}
