/*
 * Drives the host's modal dialogs through MasterCam and checks what each hands back. A dialog
 * works on the host's current operation record, which is lent to it for the call, so the tests
 * compare that record byte by byte with a copy taken in SetUp. Queued callbacks play the user:
 * they edit the lent record and return 1 to accept, and with nothing queued the dialog counts as
 * cancelled. The last test covers the tool page class by itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/CodePage.h"
#include "base/Diagnostics.h"
#include "standins/mastercam/Chains.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MyToolProp.h"
#include "qor/mastercam/Operation.h"
#include "qor/tests/HostOperationFixture.h"

using mastercam::Operation;
namespace control = mastercam::control;

namespace {

// Collects assertion reports for as long as it lives and then puts the previous handler back. The
// list has no lock, so read it after the reporting thread was joined.
class RecordingHandler final : public AssertionHandler {
public:
    // Members are built in declaration order, so reports already exists when this installs the
    // handler; keep previous_ declared after it.
    RecordingHandler() : previous_(setAssertionHandler(this)) {}
    ~RecordingHandler() override { setAssertionHandler(previous_); }
    struct Report {
        std::string text;
        std::string file;
        uint32_t line;
    };
    std::vector<Report> reports;
    int report(const char16_t* text, const SourceLocation& location) override {
        reports.push_back({toUTF8(text), toUTF8(location.file), location.line});
        return 0;
    }

private:
    AssertionHandler* previous_;
};

class HostDialogsTest : public HostOperationTest {
protected:
    void SetUp() override {
        HostOperationTest::SetUp();
        current = mastercam::cur_op();
        // Recognisable values, so that a record left zeroed or holding the edited operation's data
        // differs from the copy. They must be set before the copy is taken.
        current->op_idn = 77;
        current->misc_integers[0] = -3;
        before.assign(reinterpret_cast<uint8_t*>(current),
                      reinterpret_cast<uint8_t*>(current) + sizeof(mastercam::operation));
    }

    // Compares the whole record, so a single field left behind by a dialog fails the test.
    bool currentUnchanged() const { return std::memcmp(before.data(), current, before.size()) == 0; }

    mastercam::operation* current = nullptr;
    std::vector<uint8_t> before;
};

}  // namespace

TEST_F(HostDialogsTest, ChainManagerOffTheHostThreadAnswersFalseAndReportsOnce) {
    RecordingHandler handler;
    // Both start as true, so a false must come from the call itself.
    bool answers[2] = {true, true};
    std::thread worker([&] {
        answers[0] = MasterCam::openChainManager(operation());
        answers[1] = MasterCam::openChainManager(operation());
    });
    worker.join();
    EXPECT_FALSE(answers[0]);
    EXPECT_FALSE(answers[1]);
    // Two refused calls leave one report: the second is refused silently.
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].text, "MasterCam::openChainManager()");
    EXPECT_EQ(handler.reports[0].file, "qor/mastercam/MasterCam");
    EXPECT_EQ(handler.reports[0].line, 610u);

    // The point manager reports its location alone, once, with a flag of its own.
    std::thread other([&] { answers[0] = MasterCam::openPointManager(operation()); });
    other.join();
    EXPECT_FALSE(answers[0]);
    ASSERT_EQ(handler.reports.size(), 2u);
    EXPECT_EQ(handler.reports[1].text, "");
    EXPECT_EQ(handler.reports[1].line, 667u);
}

TEST_F(HostDialogsTest, ChainManagerEditsTheOperationsRecordOnTheLentCurrentRecord) {
    control::queueChaining({true, {control::makeChain({{control::addLine({0, 0, 0}, {1, 0, 0})}}, false)}});
    // Clears the log after the chain was prepared, so it starts with the calls of the dialog.
    control::clearCalls();
    EXPECT_TRUE(MasterCam::openChainManager(operation()));
    std::vector<std::string> chainCalls;
    for (const std::string& call : control::calls()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (call.rfind("chain_manager", 0) == 0) {
            chainCalls.push_back(call);
        }
    }
    ASSERT_EQ(chainCalls.size(), 2u);
    EXPECT_EQ(chainCalls[0], "chain_manager 1 mode 0 current 1 mask 142 default 1 solids 1");
    EXPECT_EQ(chainCalls[1], "chain_manager 1 mode 10");
    EXPECT_EQ(control::hostChainNumbers(opId), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(operation().isDirty());  // the host's change came back into the operation's record
    EXPECT_TRUE(currentUnchanged());
    // A default-constructed operation is refused with false.
    EXPECT_FALSE(MasterCam::openChainManager(Operation()));
}

TEST_F(HostDialogsTest, PointManagerTakesTheHostsEditBack) {
    control::queueDialog("point_manager", [](mastercam::operation& lent) {
        lent.start_point_set = 1;
        return 1;
    });
    EXPECT_TRUE(MasterCam::openPointManager(operation()));
    EXPECT_TRUE(operation().getStartPoint().set);
    EXPECT_TRUE(currentUnchanged());
    // The one queued answer was used up by the call above, so this one finds none.
    EXPECT_FALSE(MasterCam::openPointManager(operation()));  // cancelled
}

TEST_F(HostDialogsTest, CoolantDialog) {
    Coolant flood;
    flood.mode = 16;
    EXPECT_EQ(MasterCam::editCoolant(flood), flood);  // cancelled: mode 16 and zeros back
    EXPECT_TRUE(currentUnchanged());

    // The mode travels both ways: 16 arrives in the lent record, and 8 comes back together with
    // the 2 in channel 3.
    control::queueDialog("run_coolant_dialog", [](mastercam::operation& lent) {
        EXPECT_EQ(lent.tool.coolant, 16);
        lent.tool.coolant = 8;
        lent.coolant_values[3] = 2;
        return 1;
    });
    Coolant edited = MasterCam::editCoolant(flood);
    EXPECT_EQ(edited.mode, 8);
    EXPECT_EQ(edited.channels[3], 2);
    EXPECT_TRUE(currentUnchanged());

    // The return type is spelled out because a body that only throws would be deduced as void.
    control::queueDialog("run_coolant_dialog", [](mastercam::operation& lent) -> int {
        lent.tool.coolant = 64;
        throw std::runtime_error("dialog failed");
    });
    // The exception reaches the caller, and the current record must be restored on this path too.
    EXPECT_THROW(MasterCam::editCoolant(flood), std::runtime_error);
    EXPECT_TRUE(currentUnchanged());
}

TEST_F(HostDialogsTest, MiscValuesDialog) {
    MiscValues values;
    values.integers[0] = 5;
    values.reals[9] = 2.5;
    // Indexes match one to one here, without the shift by one that the host's global misc values
    // have. Values the callback leaves alone, such as the 2.5 in reals[9], come back as they went
    // in.
    control::queueDialog("OnMiscvalPb", [](mastercam::operation& lent) {
        EXPECT_EQ(lent.misc_integers[0], 5);
        EXPECT_EQ(lent.misc_flag, 0);
        lent.misc_flag = 1;
        lent.misc_reals[1] = 7.5;
        return 1;
    });
    MiscValues edited = MasterCam::editMiscValues(values);
    EXPECT_TRUE(edited.flag);
    EXPECT_EQ(edited.integers[0], 5);
    EXPECT_EQ(edited.reals[1], 7.5);
    EXPECT_EQ(edited.reals[9], 2.5);
    EXPECT_TRUE(currentUnchanged());
}

TEST(MyToolPropTest, PageWindowAndModelessCreation) {
    // Declared before the page, so it is destroyed after it; the page hands back this very pointer
    // as its parent.
    mastercam::CWnd parent;
    mastercam::MyToolProp page;
    page.OnRefresh();
    page.DisablePage();
    EXPECT_FALSE(page.IsWindowEnabled());
    page.EnablePage();
    EXPECT_TRUE(page.IsWindowEnabled());
    // Template number 0 is refused; the page is then created with 4711 and reports that number.
    EXPECT_FALSE(page.CreatePage(0, &parent));
    EXPECT_TRUE(page.CreatePage(4711, &parent));
    EXPECT_EQ(page.GetTemplateId(), 4711u);
    EXPECT_EQ(page.GetParentWindow(), &parent);
}
