/*
 * Runs the backplot and verify entries from start to end against a scripted host, then checks the
 * messages, panels and global state they leave. The fixture adds operations, toolpaths and stock
 * to the host, and its refresh carries them into the session and the operation cache before an
 * entry is called. An entry returns after its panel has gone, so a wait action queued beforehand
 * copies what holds while the panel is open into locals, which are asserted afterwards. The live
 * toolpaths are global and outlast a test, so TearDown empties them. The import progress bar is
 * checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "nc/NCToolpath.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/OperationDisplayText.h"
#include "qor/entry/BackplotEntries.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/ui/manager/Panels.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/SessionControl.h"

namespace control = mastercam::control;

namespace {

namespace ui = platform::ui;

// A panel window as the test sees it while the entry waits.
struct PanelSeen {
    // Stays null when no panel was found. The handle is kept past the panel's life, when it serves
    // to ask isWindow whether the panel is gone.
    ui::WindowHandle window = nullptr;
    std::u16string title;
    bool shownWithoutActivation = false;
    bool placedAtBottom = false;
};

// The open top-level window that holds a control of the id: the backplot
// panel holds its toolpath list (1500), the verify panel its "Show toolpath" box (1510).
PanelSeen findPanel(int32_t controlId) {
    PanelSeen seen;
    // The callback returns true to go on and false to stop, so the search ends at the first window
    // that has the control, and a search without a match leaves every field at its default.
    ui::enumWindows([&](ui::WindowHandle window) {
        if (ui::getDlgItem(window, controlId) == nullptr) {
            return true;
        }
        seen.window = window;
        seen.title = ui::getWindowText(window);
        seen.shownWithoutActivation = ui::isWindowVisible(window) && ui::getActiveWindow() != window;
        seen.placedAtBottom = ui::getWindow(window, ui::GW_HWNDNEXT) == nullptr;
        return false;
    });
    return seen;
}
constexpr int32_t BACKPLOT_CONTROL = 1500;
constexpr int32_t VERIFY_CONTROL = 1510;

uint32_t movesOf(Global::LiveToolpath& live) {
    uint32_t moves = 0;
    live.apply([&](NCToolpath& toolpath) { moves = toolpath.moveCount; });
    return moves;
}

// A host of operations the test adds, each selected or not, dirty or not, with
// a toolpath in the host's NCI or without one.
class BackplotEntriesTest : public ::testing::Test {
protected:
    void SetUp() override { getNativeLocale(u"Built-in"); }
    // Runs before the host member is destroyed, so the operation table and the cache are reloaded
    // while there is still a host to ask.
    void TearDown() override {
        Global::backplotToolpath.clear();
        Global::previewToolpath.clear();
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
        OperationCache::refresh();
    }

    // Sets the flags through an Operation wrapped around the record before the record goes to the
    // host, which is given the record itself and not the wrapper. The id returned is the host's.
    uint32_t addOperation(bool selected, bool dirty = false, int32_t group = 0) {
        mastercam::operation record;
        // Zeroes the whole record, so each field the test doesn't set has a known value.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        record.op_group = group;
        mastercam::Operation operation(&record);
        operation.setSelected(selected);
        if (dirty) {
            operation.setDirty();
        }
        const auto id = static_cast<uint32_t>(control::addOperation(record));
        MasterCam::beginSession();
        return id;
    }
    // A toolpath down to `depth` below z 0 (0 for a flat one) in the operation's NCI.
    void writeToolpath(uint32_t id, double depth) {
        // Writes four moves along three sides of a 10 by 20 rectangle. With depth 5 the z values
        // are 0, -5, -5 and 0, giving a box 5 high; with depth 0 they all stay at 0 and the box
        // has no height. A failed ASSERT leaves this helper alone, and the calling test goes on.
        mastercam::BinaryNCIWriter writer(static_cast<int32_t>(id));
        ASSERT_TRUE(writer.beginDocument());
        ASSERT_TRUE(writer.beginSection());
        ASSERT_TRUE(writer.toolChange());
        ASSERT_TRUE(writer.rapid(Vector3D(0, 0, 0), 0));
        ASSERT_TRUE(writer.linear(Vector3D(10, 0, -depth), 300, 0));
        ASSERT_TRUE(writer.linear(Vector3D(10, 20, -depth), 300, 0));
        ASSERT_TRUE(writer.linear(Vector3D(0, 20, 0), 300, 0));
        ASSERT_TRUE(writer.endSection());
        ASSERT_TRUE(writer.endDocument());
    }
    // Selects or unselects the operation in the host's own record.
    static void select(uint32_t id, bool selected) {
        // Reads the host's record by id, changes the flag and writes the record back, so its other
        // fields survive.
        auto record = std::make_unique<mastercam::operation>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        record->op_idn = static_cast<int32_t>(id);
        bool ok = false;
        ASSERT_TRUE(mastercam::operation_manager(record.get(), mastercam::OPMGR_READ, &ok) && ok);
        mastercam::Operation(record.get()).setSelected(selected);
        ASSERT_TRUE(mastercam::operation_manager(record.get(), mastercam::OPMGR_WRITE, &ok) && ok);
    }
    // The messages shown since the count of `before`.
    static std::vector<std::string> shownSince(size_t before) {
        const std::vector<std::string> shown = control::shownMessages();
        return std::vector<std::string>(
            shown.begin() + static_cast<std::ptrdiff_t>(std::min(before, shown.size())), shown.end());
    }
    // The host's operation list and records as the exports take them before an entry.
    void refresh() {
        MasterCam::beginSession();
        OperationCache::refresh();
        MasterCam::reloadOperations();
    }
    // The stock of a machine group, the first one made being active: a box, or none.
    void setStock(bool box, int32_t groupId = 1) {
        // Makes the group and stores it with a box 20 by 30 by 12, which encloses the toolpaths of
        // writeToolpath down to a depth of 10. Without a box the kind is still STOCK_BOX, but no
        // size or outline is filled in here.
        mastercam::op_group group = control::makeMachineGroup(groupId, 1);
        group.stock_kind = mastercam::STOCK_BOX;
        if (box) {
            const double corners[2][3] = {{-5, -5, -10}, {15, 25, 2}};
            for (int i = 0; i < 3; ++i) {
                group.stock_size[i] = corners[1][i] - corners[0][i];
            }
            // Bits 0, 1 and 2 of i pick the low or high x, y and z: i = 5 gives (15, -5, 2). The
            // 24 points are thus the eight corners three times over.
            for (int i = 0; i < 24; ++i) {
                for (int axis = 0; axis < 3; ++axis) {
                    group.outline[i][axis] = corners[(i >> axis) & 1][axis];
                }
            }
        }
        control::setMachineGroup(group);
    }

    control::HostScope host;
};

}  // namespace

// Two selected operations, the first without a toolpath: the warning names
// it, the panel plays the other; the wait ends at the panel's close as at
// Escape, and the toolpaths are emptied afterwards.
TEST_F(BackplotEntriesTest, BackplotPlaysWhatCanBeReadAndEndsAtThePanelsClose) {
    const uint32_t without = addOperation(true);
    // Unselected, so the warning expected below must not name it.
    addOperation(false);
    const uint32_t played = addOperation(true, true);
    writeToolpath(played, 5);
    refresh();
    // A leftover move, so the check at the end shows that the entry empties the preview toolpath
    // too.
    Global::previewToolpath.apply([](NCToolpath& toolpath) { toolpath.moveCount = 1; });

    bool activeWhileWaiting = false;
    bool panelOpenWhileWaiting = false;
    std::vector<std::u16string> promptWhileWaiting;
    PanelSeen panelWhileWaiting;
    uint32_t movesWhileWaiting = 0;
    control::queueEvent(1, 'A');  // left for later: the close's Escape comes first
    // Runs inside the entry's wait. It captures locals by reference, which holds because
    // backplotEntry returns before they go out of scope.
    control::queueWaitAction([&] {
        activeWhileWaiting = Global::backplotActive;
        panelOpenWhileWaiting = Global::backplotDialog.load() != nullptr;
        promptWhileWaiting = control::promptLines();
        panelWhileWaiting = findPanel(BACKPLOT_CONTROL);
        movesWhileWaiting = movesOf(Global::backplotToolpath);
        // The panel's close button, as the user clicks it.
        ui::sendMessage(panelWhileWaiting.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    backplotEntry();

    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{
                  "Backplot: Operation " + std::to_string(mastercam::Operation(without).getIndex()) +
                  " has no toolpath.\nOperation " + std::to_string(mastercam::Operation(played).getIndex()) +
                  " is dirty.\n"});
    EXPECT_TRUE(activeWhileWaiting);
    EXPECT_TRUE(panelOpenWhileWaiting);
    EXPECT_EQ(Global::backplotDialog.load(), nullptr);
    EXPECT_EQ(promptWhileWaiting,
              (std::vector<std::u16string>{u"Hit ESC-key to close backplot.",
                                           u"Hold down SHIFT to see toolpath information."}));
    ASSERT_NE(panelWhileWaiting.window, nullptr);
    EXPECT_EQ(panelWhileWaiting.title.substr(0, 8), u"Backplot");
    EXPECT_GE(movesWhileWaiting, 4u);
    EXPECT_TRUE(panelWhileWaiting.shownWithoutActivation);
    EXPECT_TRUE(panelWhileWaiting.placedAtBottom);

    EXPECT_FALSE(ui::isWindow(panelWhileWaiting.window));
    EXPECT_FALSE(Global::backplotActive);
    EXPECT_EQ(movesOf(Global::backplotToolpath), 0u);
    EXPECT_EQ(movesOf(Global::previewToolpath), 0u);
    // A cleared prompt may read back as no lines or as one empty line, and both are accepted.
    EXPECT_TRUE(control::promptLines().empty() || control::promptLines() == std::vector<std::u16string>{u""});
    mastercam::MCEvent event{};
    // The queued A is still there, so the entry took the panel's Escape and left the later event
    // to the host.
    EXPECT_EQ(mastercam::get_event(u"next", &event, 0, 0, 0), 1);
    EXPECT_EQ(event.key, 'A');
}

TEST_F(BackplotEntriesTest, NothingSelectedOpensNoPanel) {
    const uint32_t unselected = addOperation(false);
    writeToolpath(unselected, 5);
    refresh();
    backplotEntry();
    verifyEntry();
    EXPECT_EQ(control::shownMessages(),
              (std::vector<std::string>{"Backplot: No operations have been selected.",
                                        "Verify: No operations have been selected."}));
    EXPECT_EQ(findPanel(BACKPLOT_CONTROL).window, nullptr);
    EXPECT_EQ(findPanel(VERIFY_CONTROL).window, nullptr);
}

// Verify takes the machine group's stock, else the toolpath's box grown by the
// tool; a flat toolpath without stock opens nothing. The title names the one
// operation verified.
TEST_F(BackplotEntriesTest, VerifyNeedsAJobStockAndNamesASingleOperation) {
    // Both are added with op_group 0 while setStock fills group 1, so the stocked flat case also
    // shows that such operations get the stock of that group.
    const uint32_t deep = addOperation(true);
    const uint32_t flat = addOperation(true);
    writeToolpath(deep, 5);
    writeToolpath(flat, 0);
    struct Case {
        const char* name;
        bool stock;
        std::vector<uint32_t> selected;
        std::u16string title;  // empty: no panel
    };
    const Case cases[] = {
        {"stock box, two operations", true, {deep, flat}, u"Verify"},
        {"no stock, deep toolpath", false, {deep}, u"Verify " + getOperationDisplayNameById(deep)},
        {"stock box, flat toolpath", true, {flat}, u"Verify " + getOperationDisplayNameById(flat)},
        {"no stock, flat toolpath", false, {flat}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStock(c.stock);
        for (uint32_t id : {deep, flat}) {
            select(id, std::find(c.selected.begin(), c.selected.end(), id) != c.selected.end());
        }
        refresh();
        PanelSeen seen;
        if (!c.title.empty()) {
            // Queued just for cases that open a panel. The action only looks and doesn't close the
            // panel, yet the panel must be gone when the entry returns.
            control::queueWaitAction([&] { seen = findPanel(VERIFY_CONTROL); });
        }
        const size_t shownBefore = control::shownMessages().size();
        // Set beforehand so that the check after the call proves the entry clears the flag, even
        // when it opens no panel.
        Global::backplotActive = true;
        verifyEntry();
        EXPECT_FALSE(Global::backplotActive);
        EXPECT_EQ(movesOf(Global::backplotToolpath), 0u);
        if (c.title.empty()) {
            EXPECT_EQ(seen.window, nullptr);
            EXPECT_EQ(shownSince(shownBefore),
                      std::vector<std::string>{"Verify: Job stock has not been defined."});
        } else {
            ASSERT_NE(seen.window, nullptr);
            EXPECT_EQ(seen.title, c.title);
            EXPECT_TRUE(seen.shownWithoutActivation && seen.placedAtBottom);
            EXPECT_FALSE(ui::isWindow(seen.window));
            EXPECT_TRUE(shownSince(shownBefore).empty());
        }
    }
}

// The stock is the first selected operation's group's, whichever group is
// active: a flat toolpath is verified in a group with a stock box and
// refused in one without.
TEST_F(BackplotEntriesTest, VerifyTakesTheStockOfTheFirstSelectedOperationsGroup) {
    setStock(false, 1);
    setStock(true, 2);
    const uint32_t inStocked = addOperation(true, false, 2);
    const uint32_t inBare = addOperation(true, false, 1);
    // Both toolpaths are flat and give no box of their own, so a panel can open just through a
    // group's stock.
    writeToolpath(inStocked, 0);
    writeToolpath(inBare, 0);
    struct Case {
        const char* name;
        int32_t active;
        std::vector<uint32_t> selected;
        bool opens;
    };
    // In the first two cases the active group is not the operation's own, so taking the active
    // group's stock would turn both results round. In the third, the stocked operation was added
    // first and decides for both.
    const Case cases[] = {
        {"stocked group, bare one active", 1, {inStocked}, true},
        {"bare group, stocked one active", 2, {inBare}, false},
        {"the first of both decides", 1, {inStocked, inBare}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control::setActiveMachineGroup(c.active);
        for (uint32_t id : {inStocked, inBare}) {
            select(id, std::find(c.selected.begin(), c.selected.end(), id) != c.selected.end());
        }
        refresh();
        PanelSeen seen;
        if (c.opens) {
            control::queueWaitAction([&] { seen = findPanel(VERIFY_CONTROL); });
        }
        const size_t shownBefore = control::shownMessages().size();
        verifyEntry();
        EXPECT_EQ(seen.window != nullptr, c.opens);
        EXPECT_EQ(shownSince(shownBefore),
                  c.opens ? std::vector<std::string>{}
                          : std::vector<std::string>{"Verify: Job stock has not been defined."});
    }
}

TEST(ProgressStatusBarTest, FractionShownWhileReading) {
    struct Case {
        uint64_t total;
        uint64_t finished;  // bytes of operations read whole
        uint64_t done;      // the reader's progress
        double fraction;
    };
    // The fraction is (finished + done) / total: 500 + 250 of 1000 gives 0.75. It is capped at
    // 0.999, so 900 + 500 of 1000 doesn't pass the end, and a total of 0 gives 0 instead of a
    // division by zero.
    const Case cases[] = {
        {0, 0, 0, 0},           {0, 0, 10, 0},           {1000, 0, 250, 0.25},
        {1000, 500, 250, 0.75}, {1000, 900, 500, 0.999}, {1000, 1000, 0, 0.999},
    };
    for (const Case& c : cases) {
        ProgressStatusBar bar(c.total);
        bar.addDone(c.finished);
        EXPECT_DOUBLE_EQ(bar.fraction(c.done), c.fraction) << c.total << " " << c.finished << " " << c.done;
    }
    getNativeLocale(u"Built-in");
    control::HostScope host;
    ProgressStatusBar empty(0);
    // The 5 of 5 passed here doesn't count as complete: the total of 0 from the constructor
    // decides, and the text stays at 0.0%.
    EXPECT_TRUE(empty.progress(5, 5, u""));
    EXPECT_EQ(control::statusBarText(), u"Importing toolpath (0.0%)...");
    ProgressStatusBar nearlyDone(1000);
    nearlyDone.progress(1000, 1000, u"");
    EXPECT_EQ(control::statusBarText(), u"Importing toolpath (99.9%)...");
}
