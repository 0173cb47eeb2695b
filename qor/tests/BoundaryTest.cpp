#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/CodePage.h"
#include "base/Diagnostics.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "qor/mastercam/Boundary.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationTable.h"

using mastercam::Boundary;
using mastercam::Operation;
namespace control = mastercam::control;

namespace {

// The vector has no lock: the worker thread fills it, and the test reads it only after join().
class CountingHandler final : public AssertionHandler {
public:
    std::vector<std::string> reports;
    int report(const char16_t* text, const SourceLocation&) override {
        reports.push_back(toUTF8(text));
        return 0;
    }
};

class BoundaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        // Starts nonzero so that the check for 0 after removeChains() means something; a record
        // left at 0 could pass it with nothing written.
        record.chain_word = 7;
        opId = control::addOperation(record);
        MasterCam::beginSession();
    }
    // Runs before the host member is destroyed, so the singleton table reloads while this test's
    // host still exists.
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    Operation operation() { return Operation(static_cast<uint32_t>(opId)); }
    control::ChainSpec lineChain(double x) {
        return control::makeChain({{control::addLine({x, 0, 0}, {x, 1, 0})}}, false, u"", 'R');
    }
    std::vector<std::string> chainCalls() {
        std::vector<std::string> lines;
        for (const std::string& call : control::calls()) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            if (call.rfind("chain_manager", 0) == 0) {
                lines.push_back(call);
            }
        }
        return lines;
    }

    control::HostScope host;
    int32_t opId = 0;
};

}  // namespace

TEST_F(BoundaryTest, GetChainsOpensNewThenEditModeOnTheLentRecord) {
    control::removeSymbol(u"MCGeomSld.dll", "?allow_solid_chains@@3DA");  // only the other decoration
    control::queueChaining({true, {lineChain(0)}});
    control::clearCalls();
    EXPECT_EQ(Boundary::getChains(operation()), 0);
    const std::string lent = "chain_manager 1 mode 6 current 1 mask 398 default 1 solids 1";
    EXPECT_EQ(chainCalls(),
              (std::vector<std::string>{"chain_manager 1 mode 10", lent, "chain_manager 1 mode 10"}));
    EXPECT_TRUE(control::solidChainsAllowed());
    // The host's change to its current record reaches the table's copy; its own record is back.
    EXPECT_TRUE(operation().isDirty());
    EXPECT_EQ(mastercam::cur_op()->op_idn, 0);
    EXPECT_EQ(control::hostChainNumbers(opId), (std::vector<uint32_t>{1}));

    control::clearCalls();
    EXPECT_EQ(Boundary::getChains(operation()), 0);  // no answer queued: closed unchanged
    // Index 1 is the call between the two mode 10 calls seen above. Its mode is now 0 instead of 6
    // because the operation already holds chain 1.
    EXPECT_EQ(chainCalls()[1], "chain_manager 1 mode 0 current 1 mask 398 default 1 solids 1");
    EXPECT_EQ(control::hostChainNumbers(opId), (std::vector<uint32_t>{1}));

    // An Operation that names no record gives 2, the same result as a call off the host thread.
    EXPECT_EQ(Boundary::getChains(Operation()), 2);
    EXPECT_EQ(rechain(Operation()), 2);
}

TEST_F(BoundaryTest, MissingSolidSwitchIsLeftAlone) {
    control::removeSymbol(u"MCGeomSld.dll", "");
    EXPECT_EQ(Boundary::getChains(operation()), 0);
    EXPECT_FALSE(control::solidChainsAllowed());
}

TEST_F(BoundaryTest, RemoveOneChainOrAll) {
    control::addChain(opId, lineChain(0));
    control::addChain(opId, lineChain(1));
    control::addChain(opId, lineChain(2));
    // Counted with all three chains in place: at two records each, removing one leaves 2 fewer and
    // removing all leaves 6 fewer.
    size_t entities = control::entityCount();

    EXPECT_TRUE(Boundary::remove(static_cast<uint32_t>(opId), 2));
    // The remaining chains keep their numbers; 3 does not move down to 2.
    EXPECT_EQ(control::hostChainNumbers(opId), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(control::entityCount(), entities - 2);  // header and member records
    control::clearCalls();
    // True means the operation was found, not that a chain was deleted; the unknown operation 99
    // below gives false.
    EXPECT_TRUE(Boundary::remove(static_cast<uint32_t>(opId), 9));  // not there: still runs the manager
    EXPECT_EQ(chainCalls(),
              (std::vector<std::string>{"chain_manager 1 mode 2 chains 9..9", "chain_manager 1 mode 10"}));
    EXPECT_FALSE(Boundary::remove(99, 1));

    Boundary::removeChains(operation());
    EXPECT_TRUE(control::hostChainNumbers(opId).empty());
    EXPECT_EQ(control::entityCount(), entities - 6);
    EXPECT_EQ(operation().getRecord()->chain_word, 0);
}

TEST_F(BoundaryTest, OffTheHostThreadNothingRunsAndEachCallReportsOnce) {
    CountingHandler handler;
    AssertionHandler* previous = setAssertionHandler(&handler);
    control::addChain(opId, lineChain(0));
    std::thread worker([this] {
        // The second pass repeats all three calls, so six refusals must still leave only three
        // reports.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Boundary::getChains(operation()), 2);
            EXPECT_FALSE(Boundary::remove(static_cast<uint32_t>(opId), 1));
            Boundary::removeChains(operation());
        }
    });
    worker.join();
    // The handler is a local, so the previous one goes back before it leaves scope.
    setAssertionHandler(previous);
    EXPECT_EQ(control::hostChainNumbers(opId), (std::vector<uint32_t>{1}));
    EXPECT_EQ(handler.reports.size(), 3u);
    for (const std::string& report : handler.reports) {
        EXPECT_TRUE(report == "Boundary::getChains()" || report == "Boundary::remove()" ||
                    report == "Boundary::removeChains()")
            << report;
    }
}
