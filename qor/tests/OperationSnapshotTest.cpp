/*
 * Tests that OperationSnapshot copies an operation's state when constructed and stays apart from
 * later changes. The fixture puts records into a simulated host and begins a session so that the
 * operation table lists them; a mastercam::Operation handle finds one by identifier, and the
 * snapshot is built from that handle. An identifier the table does not hold gives defaults with
 * valid false. Session and table are shared between tests, so the teardown resets both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "standins/mastercam/HostControl.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationSnapshot.h"
#include "qor/mastercam/OperationTable.h"

namespace {

// 1970-01-01 00:00 UTC.
constexpr int64_t kUnixEpoch = 11644473600000000;

class OperationSnapshotTest : public ::testing::Test {
protected:
    // Runs before the member host is destroyed, so the reload still has this test's host to read
    // from.
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // Adds a zeroed record of `type` with the group, then reloads the table.
    static int32_t addOperation(int16_t type, int32_t group) {
        auto record = std::make_unique<mastercam::operation>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        record->opcode = type;
        record->op_group = group;
        const int32_t id = mastercam::control::addOperation(*record);
        // The record went straight to the host; a handle finds it once the new session has loaded
        // the table.
        MasterCam::beginSession();
        return id;
    }

    mastercam::control::HostScope host;
};

void expectIdentity(const Matrix3x3& matrix) {
    // In nine elements the diagonal sits at 0, 4 and 8, the multiples of four.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(matrix.m[i], i % 4 == 0 ? 1.0 : 0.0) << i;
    }
}

}  // namespace

TEST_F(OperationSnapshotTest, UnknownIdentifierGivesTheDefaults) {
    // Makes the lookup of 99 miss in a table that is not empty.
    addOperation(mastercam::OP_TYPE_CHOOK, 3);
    const OperationSnapshot snapshot(mastercam::Operation(uint32_t{99}));
    EXPECT_FALSE(snapshot.valid);
    EXPECT_FALSE(snapshot.dirty);
    EXPECT_FALSE(snapshot.stockModel);
    EXPECT_EQ(snapshot.id, 0u);
    EXPECT_EQ(snapshot.index, 0u);
    EXPECT_EQ(snapshot.toolPlaneOrigin, Vector3D());
    EXPECT_EQ(snapshot.toolPlaneViewNumber, 1);
    EXPECT_EQ(snapshot.toolPlaneNumber, 1);
    expectIdentity(snapshot.toolPlaneMatrix);
    EXPECT_EQ(snapshot.nciFileName, "");
    EXPECT_EQ(snapshot.toolSlot, 0);
    EXPECT_EQ(snapshot.groupId, 0);
    EXPECT_EQ(snapshot.modificationTime.getValue(), 0);
    EXPECT_EQ(snapshot.maximumStock, 0.0);
}

TEST_F(OperationSnapshotTest, ListedOperationIsCopiedAndLaterChangesAreNotSeen) {
    // Comes first in the list so that the operation under test has index 2; indices count from 1.
    addOperation(mastercam::OP_TYPE_CHOOK, 5);
    const uint32_t id = static_cast<uint32_t>(addOperation(mastercam::OP_TYPE_CHOOK, 7));
    ASSERT_TRUE(mastercam::control::setOperationTime(static_cast<int32_t>(id), 0));
    mastercam::Operation operation(id);
    operation.setNciFileName("part.nci");
    operation.setToolSlot(12);
    operation.setToolType(3);
    operation.setToolMetric(1);
    operation.setDirty();

    const OperationSnapshot snapshot(operation);
    // Changed through the same handle after the snapshot was taken, so the old name and slot 12
    // below can come only from copies.
    operation.setNciFileName("renamed.nci");
    operation.setToolSlot(4);

    EXPECT_TRUE(snapshot.valid);
    EXPECT_TRUE(snapshot.dirty);
    EXPECT_FALSE(snapshot.stockModel);
    EXPECT_EQ(snapshot.id, id);
    EXPECT_EQ(snapshot.index, 2u);
    EXPECT_EQ(snapshot.toolUnit, 1);
    EXPECT_EQ(snapshot.nciFileName, "part.nci");
    EXPECT_EQ(snapshot.toolSlot, 12);
    EXPECT_EQ(snapshot.toolType, 3);
    EXPECT_EQ(snapshot.groupId, 7);
    // Host time 0 is the start of 1970, and the value counts microseconds from 1601: 11644473600
    // seconds times 1000000.
    EXPECT_EQ(snapshot.modificationTime.getValue(), kUnixEpoch);
    // A record without a tool plane.
    EXPECT_EQ(snapshot.toolPlaneOrigin, Vector3D());
    // The view number is 1 as in the defaults, but the plane number is 0, where an unknown
    // operation gives 1.
    EXPECT_EQ(snapshot.toolPlaneViewNumber, 1);
    EXPECT_EQ(snapshot.toolPlaneNumber, 0);
    expectIdentity(snapshot.toolPlaneMatrix);

    const OperationSnapshot copy = snapshot;
    EXPECT_EQ(copy.nciFileName, "part.nci");
    EXPECT_EQ(copy.id, id);
}

TEST_F(OperationSnapshotTest, StockModelKeepsTheLargerStockValue) {
    const uint32_t id = static_cast<uint32_t>(addOperation(mastercam::OP_TYPE_STOCK_MODEL, 1));
    mastercam::Operation operation(id);
    // Written into the record directly; of 0.25 and 1.5 the snapshot must keep 1.5.
    operation.getRecord()->stock_max[0] = 0.25;
    operation.getRecord()->stock_max[1] = 1.5;
    const OperationSnapshot snapshot(operation);
    EXPECT_TRUE(snapshot.stockModel);
    EXPECT_EQ(snapshot.maximumStock, 1.5);
    EXPECT_EQ(snapshot.toolUnit, 0);
}

TEST_F(OperationSnapshotTest, ToolPlaneOfTheRecordIsCopied) {
    const uint32_t id = static_cast<uint32_t>(addOperation(mastercam::OP_TYPE_CHOOK, 1));
    mastercam::Operation operation(id);
    operation.setToolPlaneBySystemView(2);
    operation.setToolPlaneOrigin({1, 2, 3});
    const OperationSnapshot snapshot(operation);
    EXPECT_EQ(snapshot.toolPlaneViewNumber, 2);
    EXPECT_EQ(snapshot.toolPlaneNumber, 0);
    EXPECT_EQ(snapshot.toolPlaneOrigin, Vector3D(1, 2, 3));
    // The matrix follows from the system view number alone, and a squared distance of 0 means that
    // the elements match exactly.
    EXPECT_EQ(snapshot.toolPlaneMatrix.getSquaredDistance(MasterCam::getSystemViewMatrix(2)), 0);
}
