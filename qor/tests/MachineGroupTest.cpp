/*
 * Checks what MasterCam reports about the active machine group: its milling kind, tool offsets,
 * stock and post processor. The fixture links group 1 to machine 7 and machine 7 to control 70,
 * and the tests change or break one link of that chain at a time. The group is edited in the
 * fixture's own record and then handed to the host with setMachineGroup, so a change has to be
 * followed by that call before MasterCam is asked.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/BoundingBox3D.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/StockCylinder.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/Modules.h"

namespace control = mastercam::control;

namespace {

// The decorated name, as Visual C++ spells it, by which the look-up is taken out of the host
// executable. It has to match to the letter.
const char* const kMachineLookup = "?OMgetOpMachine@@YAPAVCCNCMachine@@J@Z";

class MachineGroupTest : public ::testing::Test {
protected:
    // A group with machine 7, whose control 70 derives offsets from tool numbers.
    void SetUp() override {
        group = control::makeMachineGroup(1, 7);
        // The 24 points alternate between x -5 and 5 while y climbs from 0 to 23 and z falls from
        // 0 to -23, so their bounds are (-5, 0, -23) and (5, 23, 0).
        for (int i = 0; i < 24; ++i) {
            group.outline[i][0] = i % 2 == 0 ? -5 : 5;
            group.outline[i][1] = i;
            group.outline[i][2] = -i;
        }
        control::setMachineGroup(group);
        control::setMachine(7, 70);
        control::setControl(70, {0, 100, 200, 0}, {4, 0});
    }

    // Sets kind and sizes and sends the whole record, so other stock fields a test needs are
    // filled in before this call.
    void setStock(int32_t kind, double x, double y, double z) {
        group.stock_kind = kind;
        group.stock_size[0] = x;
        group.stock_size[1] = y;
        group.stock_size[2] = z;
        control::setMachineGroup(group);
    }

    // As a member it is built before SetUp runs, so the control calls there find the host in
    // place.
    control::HostScope host;
    mastercam::op_group group{};
};

bool isZeroBox(const BoundingBox3D& box) { return box.minimum == Vector3D() && box.maximum == Vector3D(); }

}  // namespace

TEST_F(MachineGroupTest, MillingKindsAndOffsetsFromTheControl) {
    EXPECT_TRUE(MasterCam::hasActiveMachineGroup());
    EXPECT_TRUE(MasterCam::isMillingGroupA());
    EXPECT_FALSE(MasterCam::isMillingGroupB());
    EXPECT_TRUE(MasterCam::useToolNumberForOffsets());
    EXPECT_EQ(MasterCam::getLengthOffsetAdd(), 100);
    EXPECT_EQ(MasterCam::getDiameterOffsetAdd(), 200);

    // Control kind 1 is the B kind; machine kind 0 still makes it an A group.
    control::setControl(70, {1, 100, 200, 0}, {1, 0});
    EXPECT_TRUE(MasterCam::isMillingGroupB());
    EXPECT_TRUE(MasterCam::isMillingGroupA());
    EXPECT_FALSE(MasterCam::useToolNumberForOffsets());
    EXPECT_EQ(MasterCam::getLengthOffsetAdd(), 100);

    // The host executable without the machine look-up: the machine kind decides, no offsets.
    control::setControl(70, {0, 100, 200, 0}, {4, 0});
    // The control is back to values that gave true, 100 and 200 above, so the false and the zeros
    // below come from the missing look-up. Kind 5 differs from the earlier 0 to show that the
    // machine kind now makes it a B group.
    group.machine_kind = 5;
    control::setMachineGroup(group);
    control::removeSymbol(mastercam::HOST_EXECUTABLE, kMachineLookup);
    EXPECT_FALSE(MasterCam::useToolNumberForOffsets());
    EXPECT_EQ(MasterCam::getLengthOffsetAdd(), 0);
    EXPECT_EQ(MasterCam::getDiameterOffsetAdd(), 0);
    EXPECT_FALSE(MasterCam::isMillingGroupA());
    EXPECT_TRUE(MasterCam::isMillingGroupB());
    EXPECT_TRUE(MasterCam::isMillingGroupKind());
}

TEST_F(MachineGroupTest, MissingMachineControlOrGroupGiveNeutralAnswers) {
    control::setMachine(7, 71);  // a control the host lacks
    EXPECT_FALSE(MasterCam::useToolNumberForOffsets());
    EXPECT_EQ(MasterCam::getDiameterOffsetAdd(), 0);
    EXPECT_TRUE(MasterCam::isMillingGroupA());  // machine kind 0

    // Group 1 stays defined; there is just no active one.
    control::setActiveMachineGroup(0);
    EXPECT_FALSE(MasterCam::hasActiveMachineGroup());
    EXPECT_FALSE(MasterCam::isMillingGroupA());
    EXPECT_FALSE(MasterCam::isMillingGroupKind());
    EXPECT_FALSE(MasterCam::isFeedCalculationFromTool());
    EXPECT_FALSE(MasterCam::useNextFreeToolNumber());
    EXPECT_TRUE(isZeroBox(MasterCam::getBoundingBoxOfStock()));
    EXPECT_EQ(MasterCam::getStockCylinder(), StockCylinder());
    // Pins the default axis itself, which the comparison with a default StockCylinder could not
    // notice changing.
    EXPECT_EQ(MasterCam::getStockCylinder().axis, 2);
    EXPECT_EQ(MasterCam::getStockSolid(), -1);
    EXPECT_EQ(MasterCam::getStockFileName(), u"");
}

TEST_F(MachineGroupTest, StockKinds) {
    struct Case {
        int32_t kind;
        double x, y, z;
        // True where the box comes from the outline points and not from the sizes: a 10 by 20 by
        // 30 box still answers with bounds 10 by 23 by 23. False expects the zero box.
        bool outlineBox;
    };
    const Case cases[] = {
        {mastercam::STOCK_BOX, 10, 20, 30, true},
        {mastercam::STOCK_BOX, 10, 20, 0, false},  // a size of zero: the zero box
        {mastercam::STOCK_CYLINDER, 8, 40, 0, true},
        {mastercam::STOCK_SOLID, 0, 0, 0, true},
        {mastercam::STOCK_FILE, 10, 20, 30, false},
    };
    for (const Case& c : cases) {
        setStock(c.kind, c.x, c.y, c.z);
        BoundingBox3D box = MasterCam::getBoundingBoxOfStock();
        if (c.outlineBox) {
            EXPECT_EQ(box.minimum, Vector3D(-5, 0, -23)) << c.kind;
            EXPECT_EQ(box.maximum, Vector3D(5, 23, 0)) << c.kind;
        } else {
            EXPECT_TRUE(isZeroBox(box)) << c.kind;
        }
    }

    group.cylinder_base[2] = 3;
    group.cylinder_axis = 1;
    setStock(mastercam::STOCK_CYLINDER, 8, 40, 0);
    EXPECT_TRUE(MasterCam::isStockCylinder());
    // The first size is the diameter and the second the length: 8 and 40 give radius 4 and length
    // 40.
    EXPECT_EQ(MasterCam::getStockCylinder(), (StockCylinder{Vector3D(0, 0, 3), 4, 40, 1}));

    setStock(mastercam::STOCK_SOLID, 0, 0, 0);
    EXPECT_FALSE(MasterCam::isStockSolid());  // solid identifier 0
    group.stock_solid = 12;
    // The kind is unchanged; the call is needed to hand the new solid identifier to the host.
    setStock(mastercam::STOCK_SOLID, 0, 0, 0);
    EXPECT_TRUE(MasterCam::isStockSolid());
    EXPECT_EQ(MasterCam::getStockSolid(), 12);

    setStock(mastercam::STOCK_FILE, 0, 0, 0);
    EXPECT_FALSE(MasterCam::isStockFile());  // no file name
    std::u16string name = u"/parts/stock.stl";
    std::copy(name.begin(), name.end(), group.stock_file);
    setStock(mastercam::STOCK_FILE, 0, 0, 0);
    EXPECT_TRUE(MasterCam::isStockFile());
    EXPECT_EQ(MasterCam::getStockFileName(), name);

    // The first argument is the centre, the second the edge lengths, whose sign does not matter: y
    // is 1 with length -4, so it runs from -1 to 3. A length of 0 leaves z flat at 1.
    BoundingBox3D box = MasterCam::makeBox(Vector3D(1, 1, 1), Vector3D(2, -4, 0));
    EXPECT_EQ(box.minimum, Vector3D(0, -1, 1));
    EXPECT_EQ(box.maximum, Vector3D(2, 3, 1));
}

// The host's wide path comes back as a narrow text, a character beyond the
// basic plane whole; the run passes the arguments in the host's order and
// answers what the host did.
TEST_F(MachineGroupTest, PostProcessor) {
    EXPECT_EQ(MasterCam::getPostProcessorFileName(), "");
    EXPECT_FALSE(MasterCam::runPost(u"a.nci", u"a.nc"));  // no post processor: the host refuses
    control::setPostProcessor(u"/posts/Fr\u00e4se\U0001F527.pst");
    EXPECT_EQ(MasterCam::getPostProcessorFileName(), "/posts/Fr\xc3\xa4se\xf0\x9f\x94\xa7.pst");
    // Empties the record so that the comparison below sees the call of the second run alone.
    control::clearCalls();
    EXPECT_TRUE(MasterCam::runPost(u"a.nci", u"b.nc"));
    EXPECT_EQ(control::calls(), std::vector<std::string>{"run_post_exe_dll \"\" \"a.nci\" \"\" \"b.nc\""});
}
