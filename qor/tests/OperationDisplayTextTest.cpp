/*
 * Checks the one-line texts that describe an operation to the user: its number, kind, name or
 * comment, and the tool in brackets. Each test adds zeroed records to a fresh host, restarts the
 * session, fills in tool and text fields through the returned handle and compares the whole
 * string. Identifiers count up from 1 within a test, so the numbers in the expected texts depend
 * on the order of the adds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/locale/LocaleTable.h"
#include "standins/mastercam/HostControl.h"
#include "qor/OperationDisplayText.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationTable.h"

using mastercam::Operation;

namespace {

constexpr int16_t kHostMilling = 3;
constexpr int16_t kHostOther = 40;  // not a milling type

class OperationDisplayTextTest : public ::testing::Test {
protected:
    void SetUp() override { getNativeLocale(u"Built-in"); }
    // Runs before the host member is destroyed, so the session and the operation table let go of
    // this test's records while the host still exists.
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // Adds `count` records of `type` and answers the handle of the last.
    static Operation addOperations(int16_t type, int count = 1) {
        auto record = std::make_unique<mastercam::operation>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        record->opcode = type;
        int32_t id = 0;
        // The same record is added again and again, and the host gives each copy its own
        // identifier; a caller can thus reach a wanted number, as with 7 below.
        for (int i = 0; i < count; ++i) {
            id = mastercam::control::addOperation(*record);
        }
        // Comes after the adds, so that the handle made next finds its operation in the new
        // session.
        MasterCam::beginSession();
        return Operation(static_cast<uint32_t>(id));
    }

    static void setTool(Operation& operation, int32_t type, bool metric, double diameter, double cornerRadius,
                        double taper = 0) {
        operation.setToolType(type);
        operation.setToolMetric(metric ? 1 : 0);
        operation.setToolDiameter(diameter);
        operation.setToolCornerRadius(cornerRadius);
        operation.setToolTaperAngle(taper);
    }

    mastercam::control::HostScope host;
};

}  // namespace

TEST_F(OperationDisplayTextTest, ToolTextByTypeUnitAndNumberForm) {
    struct Case {
        int32_t type;
        bool metric;
        double diameter, cornerRadius, taper;
        std::u16string expected;
    };
    // One operation serves all cases, because setTool overwrites every tool field that the text
    // uses.
    Operation operation = addOperations(mastercam::OP_TYPE_CHOOK);
    for (const Case& c :
         {Case{1, true, 10, 0.5, 0, u"[10mmx0.5mm]"}, Case{13, false, 0.25, 0, 3, u"[0.25inx0in, 3deg]"},
          Case{13, true, 8, 1, 0, u"[8mmx1mm, 0deg]"},  // a tapered mill always shows its taper
          Case{3, false, 12.7, 0, 3, u"[12.7inx0in]"},  // only the tapered mill shows it
          Case{1, true, 100000, 0, 0, u"[100000mmx0mm]"},
          Case{1, true, 1234567, 0, 0, u"[1.23457e+06mmx0mm]"}}) {
        setTool(operation, c.type, c.metric, c.diameter, c.cornerRadius, c.taper);
        EXPECT_EQ(getOperationToolText(operation), c.expected);
    }
}

TEST_F(OperationDisplayTextTest, LineFormsOfTheOperationKinds) {
    // Seven adds, so the handle is that of operation 7, the number the line begins with.
    Operation hook = addOperations(mastercam::OP_TYPE_CHOOK, 7);
    hook.setName("Scallop");
    // A C-hook operation is described by its name; its comment must not show up in the line.
    hook.setComment("ignored");
    setTool(hook, 3, true, 6, 3);
    EXPECT_EQ(getOperationDisplayName(hook), u"7 - Scallop [6mmx3mm]");
    EXPECT_EQ(getOperationDisplayNameById(hook.getId()), u"7 - Scallop [6mmx3mm]");

    Operation stock = addOperations(mastercam::OP_TYPE_STOCK_MODEL);
    stock.setComment("Block");
    // A stock model shows its comment and no tool. Both spaces before the comment belong to the
    // expected text.
    EXPECT_EQ(getOperationDisplayName(stock), u"8 - Stock model -  Block");

    Operation milling = addOperations(kHostMilling);
    setTool(milling, 1, true, 10, 0.5);
    // Without a comment the tool follows the kind after a single space, with no gap left for the
    // missing part.
    EXPECT_EQ(getOperationDisplayName(milling), u"9 - Mastercam milling [10mmx0.5mm]");
    milling.setComment("Roughing");
    EXPECT_EQ(getOperationDisplayName(milling), u"9 - Mastercam milling Roughing [10mmx0.5mm]");

    Operation other = addOperations(kHostOther);
    setTool(other, 1, false, 0.5, 0);
    EXPECT_EQ(getOperationDisplayName(other), u"10 - Mastercam [0.5inx0in]");
}

TEST_F(OperationDisplayTextTest, EmptyHandleAndUnknownIdentifierAreInvalid) {
    addOperations(mastercam::OP_TYPE_CHOOK);
    EXPECT_EQ(getOperationDisplayName(Operation()), u"invalid operation");
    EXPECT_EQ(getOperationToolText(Operation()), u"invalid operation");
    // Only operation 1 exists here. An unknown identifier and zero give the same text as an empty
    // handle, not an empty string or an exception.
    EXPECT_EQ(getOperationDisplayNameById(99), u"invalid operation");
    EXPECT_EQ(getOperationDisplayNameById(0), u"invalid operation");
}
