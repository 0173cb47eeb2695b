/*
 * Checks that a regeneration task lets no exception out: what escapes the run's body or its output
 * stage becomes an error message of the run. The first test puts a body that throws in place of
 * the computation and compares message, tones and stages for each kind of exception; the second
 * lets the run report its own error and the output stage throw. The fixture turns the completion
 * beep on and counts tones instead of sounding them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/TextConversion.h"
#include "platform/os/Desktop.h"
#include "qor/Options.h"
#include "qor/regeneration/background/RegenerationTask.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/ScriptedKernel.h"

namespace {

using Texts = std::vector<std::u16string>;

// A run whose body the test gives.
class ThrowingRun final : public ScriptedRun {
public:
    using ScriptedRun::ScriptedRun;
    // Replaces the computation and records no stage, so in the list of stages only the output is
    // left to be seen.
    void run() override { body(); }
    std::function<void()> body = [] {};
};

class RegenerationTaskTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        Options::options().setBeepOnCompletion(true);
        platform::setToneSink([this](uint32_t, uint32_t) { ++tones; });
    }
    void TearDown() override {
        // The sink refers to this fixture, so it has to be removed before the fixture is gone.
        platform::setToneSink(nullptr);
        Options::options().setBeepOnCompletion(false);
        HostApplicationTest::TearDown();
    }

    int tones = 0;
};

NativeException nativeFault() {
    NativeException fault;
    fault.setMessage(u"Access violation at 0x0000000000001234.");
    return fault;
}

}  // namespace

TEST_F(RegenerationTaskTest, WhatEscapesTheRunBecomesItsErrorAndTheOutputStillFollows) {
    const std::function<void()> placed = [] { QOR_THROW(ParseException()); };
    SourceLocation thrown;
    // Throws once just to learn the file and line the exception carries. The table uses the same
    // function again, so the expected text follows the code when lines move.
    try {
        placed();
    } catch (const Exception& exception) {
        thrown = exception.getLocation();
    }
    struct Case {
        const char* name;
        std::function<void()> body;
        std::u16string error;  // empty: none
    };
    // The size is shifted as an unsigned 64-bit value, since 3 * 2^30 = 3221225472 does not fit a
    // 32-bit int. The expected text gives it in full and as 3Gb.
    const std::vector<Case> cases = {
        {"a normal return", [] {}, u""},
        {"a native fault", [] { throwException(nativeFault()); }, u"Access violation at 0x0000000000001234."},
        {"memory depletion", [] { throwException(OutOfMemoryException(3ull << 30)); },
         u"Memory depletion for memory allocation request of 3221225472 bytes (3Gb)."},
        // A null reference is a memory fault, not one of the other exceptions.
        {"a null reference", [] { throwException(NullPointerException()); }, u"Memory corruption detected."},
        {"an exception with its place", placed,
         u"Unexpected C++ exception ParseException (" + std::u16string(thrown.file) + u":" +
             toText(thrown.line) + u") occured."},
        {"an exception with its class", [] { throwException(IOException(u"disk")); },
         u"Unexpected C++ exception IOException occured."},
        {"an exception never thrown by its helper", [] { throw RuntimeException(); },
         u"Unexpected C++ exception occured."},
        {"anything else", [] { throw std::string("text"); }, u"Unexpected exception occured."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and not to the case, so the three tones of one case
        // would add to the next.
        tones = 0;
        ThrowingRun run{OperationSnapshot(operation())};
        run.body = c.body;
        RegenerationTask task(&run);
        ASSERT_NO_THROW(task.run());

        const std::u16string& error = c.error;
        // Exactly one message is expected per failure, and none after a normal return.
        EXPECT_EQ(messageTexts(run, MESSAGE_ERROR), error.empty() ? Texts{} : Texts{error});
        EXPECT_EQ(run.hasFailed(), !error.empty());
        // The failure signal (three tones) only for what escaped the run.
        EXPECT_EQ(tones, error.empty() ? 0 : 3);
        // The output stage is reached in every case, also after a failure.
        EXPECT_EQ(run.stages, std::vector<std::string>{"writeNCI"});
    }
}

TEST_F(RegenerationTaskTest, FailingOutputStageIsAnErrorOfTheRunAndNothingLeavesTheWorker) {
    ScriptedRun run{OperationSnapshot(operation())};
    run.clock.kernelPollInterval = 1;
    run.parameters = Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
    run.snapshot.toolSlot = 0;  // the run itself fails with its own error
    run.onWriteNCI = [] { throwException(NullPointerException()); };
    RegenerationTask task(&run);
    ASSERT_NO_THROW(task.run());
    const Texts errors = messageTexts(run, MESSAGE_ERROR);
    // The run's own error does not keep the output stage from being called, and the exception from
    // there is added behind it, so the first cause stays in front.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors.front(), u"Operation has no tool.");
    EXPECT_EQ(errors.back(), u"Memory corruption detected.");
    // A run that returned, even failed, sounds nothing here.
    EXPECT_EQ(tones, 0);
    // This run goes through the real body, unlike those of the first test, so any guard on the
    // screen saver it left is dropped here.
    Regenerate::releaseScreenSaverGuard(true);
}
