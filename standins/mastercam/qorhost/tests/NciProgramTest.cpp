// The host program's own reading of an operation's NCI.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Unit.h"
#include "nc/NCStreamDefaultImpl.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/qorhost/NciProgram.h"

namespace {

using namespace mastercam;

// What the section's context and tool said, and where the moves went.
class NciProgramUnits : public NCStreamDefaultImpl {
public:
    // Stays -1 until setContext runs, so a playback that never delivers a context can't be
    // mistaken for one that delivered the expected unit.
    int32_t contextUnit = -1;
    int32_t toolUnit = -1;
    double lastX = 0;
    bool setContext(const NCContext& context) override {
        contextUnit = context.unit;
        return true;
    }
    bool setTool(const NCTool& tool) override {
        toolUnit = tool.unit;
        return true;
    }
    // Each call overwrites the last, so after playback lastX is the end of the final linear move.
    // Returning true here, as in the other overrides, reports the event as accepted.
    bool linear(const Vector3D& to, double, uint32_t) override {
        lastX = to.x;
        return true;
    }
};

// Registers a zeroed operation and feeds it the shortest useful section through nci_manager:
// start, rapid to x=1, linear to x=2, close. The returned id is what playNci takes. Call it with a
// HostScope alive and the document unit already set, as the test does.
int32_t nciProgramOperation() {
    operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = OP_TYPE_CHOOK;
    const int32_t id = control::addOperation(record);
    auto send = [id](int16_t action, int16_t code, double x) {
        // Every call builds its own zeroed move, so nothing carries over from the one before;
        // apart from code, id and x, all is zero.
        nci_bin move;
        std::memset(static_cast<void*>(&move), 0, sizeof move);
        move.code = code;
        move.op_idn = id;
        move.move.end[0] = x;
        // Starts false, so the expectation below holds only if nci_manager itself sets it.
        bool ok = false;
        nci_manager(id, action, &move, nullptr, &ok);
        EXPECT_TRUE(ok);
    };
    send(NCI_START, NCI_CLEAR, 0);
    send(NCI_APPEND_MOVE, NCI_RAPID, 1);
    send(NCI_APPEND_MOVE, NCI_LINEAR, 2);
    send(NCI_CLOSE_SECTION, NCI_CLOSE, 0);
    return id;
}

}  // namespace

// The host keeps NCI in the document's unit, and its reading says so: an inch
// part's moves are inches.
TEST(NciProgramTest, SectionsCarryTheDocumentsUnit) {
    for (const auto& [unit, expected] : {std::pair{control::DocumentUnit::METRIC, UNIT_MILLIMETERS},
                                         std::pair{control::DocumentUnit::ENGLISH, UNIT_INCHES}}) {
        SCOPED_TRACE(expected);
        // Constructed inside the loop, so each unit gets its own scope, which ends before the next
        // pass begins.
        control::HostScope host;
        control::setDocumentUnit(unit);
        const int32_t id = nciProgramOperation();
        NciProgramUnits stream;
        std::string error;
        ASSERT_TRUE(qorhost::playNci(id, stream, error)) << error;
        EXPECT_EQ(stream.contextUnit, expected);
        EXPECT_EQ(stream.toolUnit, expected);
        // The same 2 is expected in both passes: the coordinate is handed over unconverted, and
        // only the unit beside it changes.
        EXPECT_EQ(stream.lastX, 2);
    }
}
