#include <gtest/gtest.h>

#include <string>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/Modules.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam;

TEST(MachineGroupsTest, GroupsMachinesControlsAndPostSurviveThePartFile) {
    qortest::TempFolder folder;
    std::string path = (folder / "part.json").string();
    {
        control::HostScope first;
        op_group group = control::makeMachineGroup(3, 9);
        group.stock_kind = STOCK_CYLINDER;
        group.machine_kind = 5;
        control::setMachineGroup(group);
        control::setMachineGroup(control::makeMachineGroup(4, 9));
        control::setMachine(9, 90);
        control::setControl(90, {0, 20, 40, 0}, {1, 0});
        control::setPostProcessor(u"/posts/mill.pst");
        control::savePartFile(path);
    }
    control::HostScope second;
    control::loadPartFile(path);
    EXPECT_EQ(OMgetActiveMachineGroup(false), 3);
    op_group* group = GroupsMachineGroup(nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->stock_kind, STOCK_CYLINDER);
    EXPECT_EQ(group->machine_kind, 5);
    // A group is found by its identifier whichever is active.
    ASSERT_NE(GroupsMachineGroupById(4), nullptr);
    EXPECT_EQ(GroupsMachineGroupById(4)->group_id, 4);
    EXPECT_EQ(GroupsMachineGroupById(3), group);
    EXPECT_EQ(GroupsMachineGroupById(5), nullptr);
    auto lookUp = reinterpret_cast<OMgetOpMachineFunction>(
        findSymbol(HOST_EXECUTABLE, "?OMgetOpMachine@@YAPAVCCNCMachine@@J@Z"));
    ASSERT_NE(lookUp, nullptr);
    EXPECT_EQ(lookUp(8), nullptr);
    CCNCMachine* machine = lookUp(9);
    ASSERT_NE(machine, nullptr);
    cnc_machine_type params;
    ASSERT_TRUE(machine->GetParams(&params));
    nc_path_ctrl ncPath{};
    control_type type{};
    ASSERT_TRUE(CControlInterface::GetControlNcPath(params, &ncPath));
    ASSERT_TRUE(CControlInterface::GetControl(params, &type));
    EXPECT_EQ(ncPath.diameter_offset_add, 40);
    EXPECT_EQ(type.kind, 1);
    EXPECT_EQ(std::u16string(PostProcFile(nullptr, nullptr, nullptr, nullptr)), u"/posts/mill.pst");
}
