// Operations of earlier versions opened as parameter sets: synthetic records,
// zero but for their tag and build, stored in a host operation's data area the
// way their build stored them. Each opens with the values of the fields its
// layout lacked, inserted on the way to the current layout in the document's
// unit; the fields it had hold the zero it stored.

#include "qor/operation/LegacyParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/DataAreaLayouts.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/LegacyRecordWriter.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/OperationControl.h"

namespace {

using ID = ParameterID;

class LegacyParametersTest : public HostOperationTest {
protected:
    void TearDown() override {
        mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::METRIC);
        HostOperationTest::TearDown();
    }
    // A C-hook operation holding `record` in the data area of `arrangement`,
    // in a document of the given unit.
    uint32_t addOperationWith(const std::vector<uint8_t>& record, int arrangement, bool metric) {
        mastercam::control::setDocumentUnit(metric ? mastercam::control::DocumentUnit::METRIC
                                                   : mastercam::control::DocumentUnit::ENGLISH);
        mastercam::operation raw;
        std::memset(static_cast<void*>(&raw), 0, sizeof raw);
        raw.opcode = mastercam::OP_TYPE_CHOOK;
        qortest::placeDataArea(raw, arrangement, record);
        const int32_t id = mastercam::control::addOperation(raw);
        MasterCam::beginSession();
        return static_cast<uint32_t>(id);
    }
};

TEST_F(LegacyParametersTest, ZeroRecordsOfEveryArrangementOpenWithTheInsertedDefaults) {
    // Size and arrangement of each build's layout; then what the later layouts
    // inserted (0 where the build's own layout already held the field, zero).
    struct Case {
        uint32_t build;
        size_t size;
        int arrangement;
        bool shaftClearance;  // 20098, from build 30975 on stored
        bool tilt;            // 20100 and 20101, from build 31026 on stored (reset before 31134)
        bool backFeedrate;    // 20145, from build 31185 on stored
    };
    const Case cases[] = {
        {24, 342, 3, true, true, true},       {6000, 723, 2, true, true, true},
        {30982, 951, 0, false, true, true},   {31162, 979, 0, false, false, true},
        {31521, 995, 0, false, false, false},
    };
    for (const Case& c : cases) {
        for (bool metric : {true, false}) {
            SCOPED_TRACE(testing::Message() << "build " << c.build << (metric ? " mm" : " in"));
            const double mm = metric ? 1.0 : 1.0 / 25.0;
            const uint32_t id =
                addOperationWith(qortest::RecordWriter(c.size).build(c.build).bytes(), c.arrangement, metric);
            Parameters set;
            std::vector<std::u16string> warnings;
            ASSERT_TRUE(Parameters::loadFromOperation(id, set, warnings));
            EXPECT_EQ(set.get<int>(ID::BUILD), static_cast<int>(c.build));
            EXPECT_EQ(set.get<int>(ID::STRATEGY), 0);
            EXPECT_DOUBLE_EQ(set.get<double>(ID{20098}), c.shaftClearance ? 0.25 * mm : 0.0);
            EXPECT_DOUBLE_EQ(set.get<double>(ID{20100}), c.tilt ? 60.0 : 0.0);
            EXPECT_DOUBLE_EQ(set.get<double>(ID{20101}), c.tilt ? 20 * mm : 0.0);
            EXPECT_DOUBLE_EQ(set.get<double>(ID{20145}), c.backFeedrate ? 1000 * mm : 0.0);
            // Inserted on the way from every one of these builds.
            EXPECT_DOUBLE_EQ(set.get<double>(ID{20102}), 1 * mm);
            EXPECT_DOUBLE_EQ(set.get<double>(ID{20103}), 3.0);
            // The contour block was stored zero, and is read.
            EXPECT_EQ(set.get<double>(ID::TOLERANCE), 0.0);
            EXPECT_FALSE(set.get<bool>(ID::FIT_ARCS));
        }
    }
}

// A strategy the current layout holds a block for opens with its stored values.
TEST_F(LegacyParametersTest, AStoredBlockOpensAsTheStrategysParameters) {
    qortest::RecordWriter record(1090);
    record.build(32000).put<uint8_t>(40, 16);  // project
    record.put(683, 0.02).put(691, 1.5).put<int32_t>(707, 4).put<int32_t>(927, 3).put<uint32_t>(642, 0x1);
    const uint32_t id = addOperationWith(record.bytes(), 0, true);
    Parameters set;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(id, set, warnings));
    EXPECT_EQ(set.get<int>(ID::STRATEGY), 16);
    EXPECT_EQ(set.get<double>(ID::TOLERANCE), 0.02);
    EXPECT_EQ(set.get<double>(ID::FINISHING_STEPOVER), 1.5);
    EXPECT_EQ(set.get<int>(ID::NUMBER_OF_STEPDOWNS), 4);
    EXPECT_EQ(set.get<int>(ID::DIRECTION), 3);
    EXPECT_TRUE(set.get<bool>(ID::OPTIMIZE_CUT_ORDER));
}

}  // namespace
