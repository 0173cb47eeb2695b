/*
 * Checks how planes and views are looked up in the host, stored in an operation and edited in the
 * host's tool plane dialog. Named planes and views are numbered separately: the fixture adds plane
 * 3, which lies on view 9, and the tests follow that pair through MasterCam's lookups, an
 * Operation's plane blocks and the active planes. The last test passes an OperationPlanes value
 * through the host's current operation record, which is lent to the dialog and has to come back
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Vector3D.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Planes.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationPlanes.h"
#include "qor/tests/HostOperationFixture.h"

using mastercam::Operation;
namespace control = mastercam::control;

namespace {

// The nine values go in row by row, so m[5] is the last of the second row.
Matrix3x3 rows(std::array<double, 9> values) {
    Matrix3x3 matrix;
    std::copy(values.begin(), values.end(), matrix.m);
    return matrix;
}

// A plane turned 30 degrees about X: not one of the standard views.
const std::array<double, 9> kSlanted = {1, 0, 0, 0, 0.8660254037844387, 0.5, 0, -0.5, 0.8660254037844387};

// rfind with start 0 matches only at the beginning, so a logged call counts if its text starts
// with find_view_m. Clear the log first, or earlier calls count too.
bool calledFindView() {
    auto calls = control::calls();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& call) { return call.rfind("find_view_m", 0) == 0; });
}

class PlanesTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        control::addPlane(3, kSlanted, {10, 20, 30}, 9, u"Slanted");
        HostOperationTest::SetUp();
    }
};

}  // namespace

TEST_F(PlanesTest, FindViewNumberAnswersThroughTheHostsViews) {
    Matrix3x3 right = MasterCam::getSystemViewMatrix(5);
    right.m[0] += 0.01;  // distance 0.0001
    Matrix3x3 halfOff;
    // Two diagonal elements off by 0.5 give a squared distance of 0.25 + 0.25 = 0.5, too far from
    // the identity to match. The view above, with one element 0.01 off, differs by 0.0001 and does
    // match, so the limit lies somewhere between.
    halfOff.m[0] = 1 - 0.5;
    halfOff.m[4] = 1 + 0.5;
    control::clearCalls();
    EXPECT_EQ(MasterCam::findViewNumber(MasterCam::getSystemViewMatrix(2), false), 2u);
    EXPECT_EQ(MasterCam::findViewNumber(right, false), 5u);
    EXPECT_EQ(MasterCam::findViewNumber(halfOff, false), 0u);  // distance 0.5
    // A search without create must not go through find_view_m, which can add a view to the host.
    EXPECT_FALSE(calledFindView());
    // The named plane's view and views the host added are searched too.
    EXPECT_EQ(MasterCam::findViewNumber(rows(kSlanted), false), 9u);
    control::setView(10, {0, 0, 1, 1, 0, 0, 0, 1, 0});
    EXPECT_EQ(MasterCam::findViewNumber(rows({0, 0, 1, 1, 0, 0, 0, 1, 0}), false), 10u);
    // With create the host makes a view for a new matrix, and finds it next time.
    EXPECT_EQ(MasterCam::findViewNumber(halfOff, true), 11u);
    EXPECT_TRUE(calledFindView());
    EXPECT_EQ(MasterCam::findViewNumber(halfOff, false), 11u);
}

TEST_F(PlanesTest, StandardAndNamedViews) {
    EXPECT_EQ(MasterCam::getSystemViewName(0), u"System view #0");
    EXPECT_EQ(MasterCam::getSystemViewName(5), u"right side #5");
    // The number is printed as unsigned 32 bits, so -1 wraps to 2^32 - 1 = 4294967295.
    EXPECT_EQ(MasterCam::getSystemViewName(-1), u"System view #4294967295");
    EXPECT_EQ(MasterCam::getSystemViewMatrix(0).getSquaredDistance(Matrix3x3()), 0);
    double isometric[9];
    ASSERT_EQ(mastercam::get_view_matrix(7, isometric), 1);
    EXPECT_EQ(MasterCam::getSystemViewMatrix(7).m[1], isometric[1]);
    EXPECT_EQ(MasterCam::getSystemViewMatrix(42).getSquaredDistance(Matrix3x3()), 0);  // host lacks it

    // Asked by plane number, but the name ends in the plane's view number: plane 3 gives #9. Plane
    // 7 does not exist, so its name falls back to the number asked for, and its origin and matrix
    // are zero and identity.
    EXPECT_EQ(MasterCam::getViewName(3), u"Slanted #9");
    EXPECT_EQ(MasterCam::getViewName(7), u"Named view #7");
    EXPECT_EQ(MasterCam::getViewOrigin(3), Vector3D(10, 20, 30));
    EXPECT_EQ(MasterCam::getViewMatrix(3).m[5], 0.5);
    EXPECT_EQ(MasterCam::getViewOrigin(7), Vector3D());
    EXPECT_EQ(MasterCam::getViewMatrix(7).getSquaredDistance(Matrix3x3()), 0);
    // 9 is a view but no named plane, which shows that the two numberings must not be mixed.
    EXPECT_TRUE(MasterCam::isNamedPlane(3));
    EXPECT_FALSE(MasterCam::isNamedPlane(9));
    EXPECT_TRUE(MasterCam::isViewDefined(9));
    EXPECT_FALSE(MasterCam::isViewDefined(12));
}

TEST_F(PlanesTest, EmptyHandleAnswers) {
    Operation empty;
    // A handle without a record answers tool plane and WCS number 1, whereas an operation whose
    // block is unset answers 0.
    EXPECT_EQ(empty.getToolPlaneNumber(), 1);
    EXPECT_EQ(empty.getWcsNumber(), 1);
    EXPECT_EQ(empty.getConstructionPlaneNumber(), 0);
    EXPECT_EQ(empty.getToolPlaneViewNumber(), 1);
    EXPECT_EQ(empty.getConstructionPlaneViewNumber(), 0);
    EXPECT_EQ(empty.getWcsViewNumber(), 1);
    EXPECT_EQ(empty.getWorkOffset(), -1);
    EXPECT_FALSE(empty.isToolPlaneTop());
    empty.setToolPlaneByNumber(3);  // ignored
    EXPECT_FALSE(empty.isToolPlaneSet());
}

TEST_F(PlanesTest, BlockSettersAndGetters) {
    Operation op = operation();
    // Unset blocks: number 0, view 1, zero origin, identity.
    EXPECT_EQ(op.getToolPlaneNumber(), 0);
    EXPECT_EQ(op.getToolPlaneViewNumber(), 1);
    EXPECT_TRUE(op.isToolPlaneTop());

    op.setToolPlaneBySystemView(2);
    EXPECT_TRUE(op.isToolPlaneSet());
    EXPECT_EQ(op.getToolPlaneNumber(), 0);
    EXPECT_EQ(op.getToolPlaneViewNumber(), 2);
    EXPECT_EQ(op.getToolPlaneMatrix().getSquaredDistance(MasterCam::getSystemViewMatrix(2)), 0);
    EXPECT_FALSE(op.isToolPlaneTop());
    op.setToolPlaneOrigin({1, 2, 3});
    EXPECT_EQ(op.getToolPlaneOrigin(), Vector3D(1, 2, 3));
    // Clearing the flag makes the getters answer the defaults, zero origin and identity, whatever
    // the block was given before.
    op.setToolPlaneSet(false);
    EXPECT_EQ(op.getToolPlaneOrigin(), Vector3D());
    EXPECT_EQ(op.getToolPlaneMatrix().getSquaredDistance(Matrix3x3()), 0);
    op.setToolPlaneSet(true);

    op.setWorkOffset(54);
    EXPECT_EQ(op.getWorkOffset(), 54);
    op.setWorkOffset(40000);  // out of range: nothing changes
    EXPECT_EQ(op.getWorkOffset(), 54);
    op.setWorkOffset(-1);
    EXPECT_EQ(op.getWorkOffset(), -1);

    op.setConstructionPlaneByNumber(3);
    EXPECT_TRUE(op.isConstructionPlaneSet());
    EXPECT_EQ(op.getConstructionPlaneNumber(), 3);
    EXPECT_EQ(op.getConstructionPlaneViewNumber(), 9);
    EXPECT_EQ(op.getConstructionPlaneOrigin(), Vector3D(10, 20, 30));
    EXPECT_EQ(op.getConstructionPlaneMatrix().m[7], -0.5);

    // A plane the host does not list: unset, number 0, origin zero, the matrix kept.
    op.setWcsBySystemView(5);
    op.setWcsOrigin({4, 5, 6});
    op.setWcsByNumber(77);
    EXPECT_FALSE(op.isWcsSet());
    EXPECT_EQ(op.getWcsNumber(), 0);
    EXPECT_EQ(op.getWcsViewNumber(), 1);
    // The getters answer defaults for an unset block, so the record itself is read to see what
    // setWcsByNumber left there.
    const mastercam::op_plane& wcs = op.getRecord()->wcs;
    EXPECT_EQ(wcs.origin[0], 0);
    EXPECT_EQ(wcs.m[6], 1);  // still the right-side matrix
}

TEST_F(PlanesTest, ActivePlanesOfTheHost) {
    control::setActivePlane(mastercam::PLANE_TOOL, 0, 2, true, {7, 8, 9});
    // View 1 and origin (1, 1, 1) conflict with plane 3; its own view 9 and origin (10, 20, 30)
    // must win.
    control::setActivePlane(mastercam::PLANE_CONSTRUCTION, 3, 1, true, {1, 1, 1});
    control::setActivePlane(mastercam::PLANE_WCS, 3, 1);
    EXPECT_EQ(MasterCam::getActiveToolPlaneNumber(), 0);
    EXPECT_EQ(MasterCam::getActiveToolViewNumber(), 2);
    EXPECT_EQ(MasterCam::getActiveToolPlaneOrigin(), Vector3D(7, 8, 9));
    // A named plane's origin wins over the host's active origin.
    EXPECT_EQ(MasterCam::getActiveConstructionPlaneNumber(), 3);
    EXPECT_EQ(MasterCam::getActiveConstructionViewNumber(), 9);
    EXPECT_EQ(MasterCam::getActiveConstructionPlaneOrigin(), Vector3D(10, 20, 30));
    EXPECT_TRUE(MasterCam::isWcsNamedPlane());
    EXPECT_EQ(MasterCam::getActiveWcsNumber(), 3);
    EXPECT_EQ(MasterCam::getActiveWcsOrigin(), Vector3D(10, 20, 30));
    EXPECT_EQ(MasterCam::getActiveWcsViewNumber(), 9);

    control::setActivePlane(mastercam::PLANE_TOOL, 0, 0, false, {7, 8, 9});  // origin off, view below 1
    control::setActivePlane(mastercam::PLANE_WCS, 0, 4);
    EXPECT_EQ(MasterCam::getActiveToolPlaneOrigin(), Vector3D());
    EXPECT_EQ(MasterCam::getActiveToolViewNumber(), 1);
    EXPECT_FALSE(MasterCam::isWcsNamedPlane());
    EXPECT_EQ(MasterCam::getActiveWcsNumber(), 0);
    EXPECT_EQ(MasterCam::getActiveWcsOrigin(), Vector3D());
    // Unlike the tool plane, which answers its view 2 above, the WCS without a named plane answers
    // 1 and not the host's 4.
    EXPECT_EQ(MasterCam::getActiveWcsViewNumber(), 1);
}

TEST_F(PlanesTest, ToolPlaneDialogEditsTheLentRecordAndRestoresIt) {
    mastercam::operation* current = mastercam::cur_op();
    ASSERT_NE(current, nullptr);
    current->op_idn = 99;
    // Snapshot of the raw bytes, taken after the id is set, so that unchanged also notices fields
    // no check names. The id 99 lets the dialog show that it got this very record.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(current),
                                reinterpret_cast<uint8_t*>(current) + sizeof(mastercam::operation));
    auto unchanged = [&] { return std::memcmp(before.data(), current, before.size()) == 0; };

    OperationPlanes planes;
    planes.toolPlane = {true, Vector3D(1, 2, 3), 0, 2};
    // Marked as not set, but the number 3 decides: the block is filled from the named plane and
    // comes back set, with view 9 and origin (10, 20, 30).
    planes.constructionPlane = {false, Vector3D(), 3, 0};
    planes.wcs = {false, Vector3D(), 0, 1};  // view 1, origin zero, not set: stays unset
    planes.workOffset = 55;

    mastercam::CWnd parent;
    // Turns true only if the queued dialog ran with the parent disabled, so a dialog that never
    // opened cannot pass unnoticed.
    bool parentDisabled = false;
    control::queueDialog("ToolPlaneDlg", [&](mastercam::operation& lent) {
        parentDisabled = !parent.IsWindowEnabled();
        EXPECT_EQ(lent.op_idn, 99);
        Operation op(&lent);
        EXPECT_FALSE(op.isWcsSet());
        EXPECT_EQ(op.getWcsNumber(), 0);
        EXPECT_EQ(op.getToolPlaneViewNumber(), 2);
        EXPECT_EQ(op.getToolPlaneOrigin(), Vector3D(1, 2, 3));
        EXPECT_EQ(op.getConstructionPlaneNumber(), 3);
        EXPECT_EQ(lent.construction_plane.work_offset, -1);
        // Choosing a system view replaces the view but not the origin: (1, 2, 3) is still there in
        // the edited result.
        op.setToolPlaneBySystemView(5);  // the user picks the right side
        return 1;
    });
    OperationPlanes edited = MasterCam::editOperationPlanes(&parent, planes);
    EXPECT_TRUE(parentDisabled);
    EXPECT_TRUE(parent.IsWindowEnabled());
    EXPECT_EQ(edited.toolPlane, (OperationPlanes::Plane{true, Vector3D(1, 2, 3), 0, 5}));
    EXPECT_EQ(edited.constructionPlane, (OperationPlanes::Plane{true, Vector3D(10, 20, 30), 3, 9}));
    EXPECT_EQ(edited.wcs, (OperationPlanes::Plane{false, Vector3D(), 0, 1}));
    EXPECT_EQ(edited.workOffset, 55);
    EXPECT_TRUE(unchanged());

    // Cancelled, throwing, and missing dialogs answer the settings unchanged; the record is back each time.
    control::queueDialog("ToolPlaneDlg", [](mastercam::operation& lent) {
        // Changes the record before cancelling, so the restore has something to undo.
        lent.tool_plane.plane_number = 3;
        return 0;
    });
    EXPECT_EQ(MasterCam::editOperationPlanes(nullptr, planes), planes);
    EXPECT_TRUE(unchanged());
    control::queueDialog("ToolPlaneDlg", [](mastercam::operation& lent) -> int {
        lent.tool_plane.plane_number = 3;
        throw std::runtime_error("dialog failed");
    });
    EXPECT_THROW(MasterCam::editOperationPlanes(nullptr, planes), std::runtime_error);
    EXPECT_TRUE(unchanged());
    control::queueDialog("ToolPlaneDlg", [](mastercam::operation&) { return 1; });
    control::removeSymbol(u"MCMill.dll", "");
    EXPECT_EQ(MasterCam::editOperationPlanes(nullptr, planes), planes);
    // The queued dialog is still pending, which proves that it was not opened once its symbol was
    // gone.
    EXPECT_EQ(control::pendingDialogs("ToolPlaneDlg"), 1u);
    EXPECT_TRUE(unchanged());
}
