/*
 * Runs the add-in's creation commands against a host with a milling machine group and checks which
 * operations remain afterwards. A command makes an operation, shows the modal parameters sheet and
 * keeps or removes the operation by the answer, so the steps that edit and answer the sheet are
 * queued before the command is called. What was made is found by comparing the host's operation
 * ids before and after. The tests also watch the add-in's own operation list, the open sheets, the
 * regeneration requests and the message boxes. Further tests cover a failure part way, given and
 * imported parameter sets, and the Shift key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "geometry/NCTool.h"
#include "platform/os/Desktop.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/ErrorReports.h"
#include "qor/Options.h"
#include "qor/document/ParametersDocument.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/entry/ParametersDialog.h"
#include "qor/entry/ToolpathGenerator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/QuietStart.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

extern "C" {
// Entry points with C linkage, declared by hand. Each name has to match its definition exactly, or
// the test does not link.
int m_create_contour();
int m_create_pocket();
int m_create_horizontal_clearing();
int m_create_scallop();
int m_create_pencil();
int m_create_parallel();
int m_create_radial();
int m_create_spiral();
int m_create_adaptive_clearing();
int m_create_adaptive_clearing_2d();
int m_create_pocket_2d();
int m_create_swarf();
int m_create_drilling();
int m_create_parallel_roughing();
int m_create_morph();
int m_create_contour_2d();
}

namespace control = mastercam::control;
namespace ui = platform::ui;

namespace {

// A host with a milling machine group and one operation of its own, the
// add-in's entries started quietly in the test's settings folder.
class ToolpathGeneratorTest : public HostOperationTest {
protected:
    qortest::TempFolder settings;

    void SetUp() override {
        // The quiet start and the settings come before the base fixture, so that it already finds
        // them in place.
        qortest::prepareQuietStart();
        initializeSettings();
        HostOperationTest::SetUp();
        // Creation needs an active milling group; without one the commands only show a message.
        control::setMachineGroup(control::makeMachineGroup(1, 7));
        // The option belongs to the whole process, so TearDown sets it back to true for the tests
        // that follow.
        Options::options().setKeepModuleResident(false);
        // The log outlives a single test. Emptied here, it holds only the boxes of the test that
        // reads it.
        ui::clearMessageBoxLog();
    }
    void TearDown() override {
        Options::options().setKeepModuleResident(true);
        HostOperationTest::TearDown();
    }

    // The operations the host lists now that it did not list before.
    std::vector<uint32_t> added(const std::vector<uint32_t>& before) const {
        // Takes the difference by id and not by count, so it also names the new operation. The
        // host's order is kept.
        std::vector<uint32_t> now = MasterCam::getOperationIds();
        std::erase_if(
            now, [&](uint32_t id) { return std::find(before.begin(), before.end(), id) != before.end(); });
        return now;
    }
    // The open sheet's edits, made while the sheet shows.
    static void editSheet(const std::function<void(ParametersPropertySheet&)>& edit) {
        // Works only from a script step, while exactly one sheet is open and registered. With none
        // or several, the assertion returns before the edit is made.
        ASSERT_EQ(Global::operationDialogs.size(), 1u);
        edit(*Global::operationDialogs.begin()->second);
    }
    static Parameters storedParameters(uint32_t id) {
        // Reads the parameters back from the host's operation, so it shows what was really stored
        // and not what the sheet held. A failed load is reported and the set is still returned.
        Parameters set;
        std::vector<std::u16string> warnings;
        EXPECT_TRUE(Parameters::loadFromOperation(id, set, warnings));
        return set;
    }
};

}  // namespace

TEST_F(ToolpathGeneratorTest, EachCreationCommandKeepsOneOperationOfItsStrategy) {
    struct Case {
        const char* name;
        int (*command)();
        Strategy::Type strategy;
    };
    // Pairs each command with the strategy its operation must store, so two commands wired the
    // wrong way round would be noticed.
    const Case cases[] = {
        {"contour", &m_create_contour, Strategy::CONTOUR},
        {"pocket", &m_create_pocket, Strategy::POCKET},
        {"horizontal clearing", &m_create_horizontal_clearing, Strategy::HORIZONTAL_CLEARING},
        {"scallop", &m_create_scallop, Strategy::SCALLOP},
        {"pencil", &m_create_pencil, Strategy::PENCIL},
        {"parallel", &m_create_parallel, Strategy::PARALLEL},
        {"radial", &m_create_radial, Strategy::RADIAL},
        {"spiral", &m_create_spiral, Strategy::SPIRAL},
        {"adaptive clearing", &m_create_adaptive_clearing, Strategy::ADAPTIVE_CLEARING},
        {"2D adaptive clearing", &m_create_adaptive_clearing_2d, Strategy::ADAPTIVE_CLEARING_2D},
        {"2D pocket", &m_create_pocket_2d, Strategy::POCKET_2D},
        {"swarf", &m_create_swarf, Strategy::SWARF},
        {"drilling", &m_create_drilling, Strategy::DRILLING},
        {"parallel roughing", &m_create_parallel_roughing, Strategy::PARALLEL_ROUGHING},
        {"morph", &m_create_morph, Strategy::MORPH},
        {"2D contour", &m_create_contour_2d, Strategy::CONTOUR_2D},
    };
    // The position is the kind of hook asked for below, 0 to 7. Kinds 4 and 5 must have no name,
    // so the empty entries have to stay in place.
    const std::vector<std::string> names = {"hook_parameters",     "hook_tool", "hook_regenerate",
                                            "hook_geometry",       "",          "",
                                            "is_multi_threadable", "is_no_tool"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because the operations of the earlier cases stay in the host.
        const std::vector<uint32_t> before = MasterCam::getOperationIds();
        ui::InteractionScript script;
        // The generation box of the sheet cleared: OK alone asks for no toolpath.
        script.act(
            [&](const ui::Interaction&) {
                // Edits the sheet's working set while it is shown, since the sheet decides from it
                // on closing.
                editSheet([](auto& sheet) { sheet.getWorkingSet().secondOption = false; });
            },
            ParametersPropertySheet::INTERACTION_NAME);
        // The second step for the same sheet: the edit above runs first, then OK closes it.
        script.answer(ParametersPropertySheet::RESULT_OK, ParametersPropertySheet::INTERACTION_NAME);
        EXPECT_EQ(c.command(), 0);
        // No step left over means that the sheet did open and took both the edit and the answer.
        EXPECT_EQ(script.remaining(), 0u);

        const std::vector<uint32_t> made = added(before);
        ASSERT_EQ(made.size(), 1u);
        const uint32_t id = made[0];
        EXPECT_EQ(storedParameters(id).get<Strategy::Type>(ParameterID::STRATEGY), c.strategy);
        const mastercam::Operation operation(id);
        EXPECT_EQ(operation.getHookFileName(), "qor.dll");
        for (int kind = 0; kind < 8; ++kind) {
            EXPECT_EQ(operation.getHookName(kind), names[static_cast<size_t>(kind)]) << kind;
        }
        // The new operation becomes the only selected one, although earlier cases have left theirs
        // in the host.
        EXPECT_EQ(MasterCam::getSelectedOperationIds(), std::vector<uint32_t>{id});
        const std::vector<uint32_t> listed = OperationCache::getIds();
        // Counted rather than searched for, so an operation entered in the list twice fails as
        // well.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), id), 1);
        // A closed sheet must leave this table, or editSheet() would find more than one in the
        // next case.
        EXPECT_TRUE(Global::operationDialogs.empty());
    }
    // Checked after all cases: no OK with the box cleared has asked the host for a toolpath.
    EXPECT_TRUE(control::regenerationRequests().empty());
    EXPECT_TRUE(ui::messageBoxLog().empty());
}

TEST_F(ToolpathGeneratorTest, ACancelledOrClosedSheetLeavesNoOperation) {
    // In the second round no answer is queued, so the sheet closes without one, and this must have
    // the same effect as Cancel.
    for (const bool scripted : {true, false}) {
        SCOPED_TRACE(scripted ? "cancelled" : "closed without a script");
        const std::vector<uint32_t> before = MasterCam::getOperationIds();
        const std::vector<uint32_t> listedBefore = OperationCache::getIds();
        // Counts the operations in the host itself, besides the ids the add-in gets to see.
        const size_t countBefore = control::operationCount();
        ui::InteractionScript script;
        if (scripted) {
            script.answer(ParametersPropertySheet::RESULT_CANCEL, ParametersPropertySheet::INTERACTION_NAME);
        }
        // The command returns 0 for a cancelled sheet too, so its result does not tell whether an
        // operation was made.
        EXPECT_EQ(m_create_parallel(), 0);
        EXPECT_EQ(MasterCam::getOperationIds(), before);
        EXPECT_EQ(control::operationCount(), countBefore);
        // Compares the whole list, so a leftover entry or a changed order would show.
        EXPECT_EQ(OperationCache::getIds(), listedBefore);
    }
    EXPECT_TRUE(control::regenerationRequests().empty());
}

// A failure part way, before the user accepted the new operation (here
// while the host asks whether the set's tool may take the number of another
// tool of the part), is reported and leaves no half-made operation in the
// host or the list.
TEST_F(ToolpathGeneratorTest, AFailureBeforeTheOperationIsAcceptedRemovesIt) {
    m_create_parallel();  // the entries' session and context, as the menu has them
    // This tool and the set's tool share number 3 but differ in diameter, 12 against 10. That
    // clash makes the host ask, which is the point where the failure is placed.
    ToolSpecification partTool;
    partTool.type = TOOL_FLAT_END_MILL;
    partTool.number = 3;
    partTool.diameter = 12;
    partTool.unit = UNIT_MILLIMETERS;
    // The first tool has to be in the part before the set is used, or there would be no number to
    // clash with.
    ASSERT_NE(Tool::createTool(partTool), 0u);
    Parameters given(Strategy::SPIRAL, UNIT_MILLIMETERS);
    given.tool = partTool;
    given.tool.diameter = 10;

    // Taken after the first command and the new tool, so that only the failing creation is
    // measured.
    const std::vector<uint32_t> before = MasterCam::getOperationIds();
    const std::vector<uint32_t> listedBefore = OperationCache::getIds();
    const size_t countBefore = control::operationCount();
    // Static because the reporter is a lambda without captures and can reach only such a variable.
    // It is cleared since its contents would survive a repeated run of the test.
    static std::vector<std::u16string> reported;
    reported.clear();
    const ErrorReporter previous =
        setErrorReporter([](const Exception*, const std::u16string& message, const std::u16string&,
                            const CatchLocation&) { reported.push_back(message); });
    // The answer queued for the host's question throws instead of returning, so the error comes up
    // in the middle of the creation.
    control::queueModal("MessageBoxYesNo", []() -> int { throw std::runtime_error("lost while asking"); });
    // The exception does not reach the caller: it goes to the reporter, and the result is 0, which
    // stands for no operation.
    EXPECT_EQ(ToolpathGenerator::createOperationFromParameters(given, 0, 0), 0u);
    // The reporter is shared by the process and would go on collecting other tests' errors if it
    // were not put back.
    setErrorReporter(previous);
    EXPECT_EQ(reported, std::vector<std::u16string>{u"lost while asking"});
    EXPECT_EQ(MasterCam::getOperationIds(), before);
    EXPECT_EQ(control::operationCount(), countBefore);
    EXPECT_EQ(OperationCache::getIds(), listedBefore);
}

TEST_F(ToolpathGeneratorTest, TheHostIsAskedForAToolpathByTheGenerateButtonOrTheSheetsBox) {
    struct Case {
        const char* name;
        intptr_t answer;
        bool generateOnClose;
        bool batch;
        bool requested;
    };
    // The generate button asks for a toolpath whatever the box says, OK only when the box is set.
    // In the last case both would ask, yet the batch setting holds the request back.
    const Case cases[] = {
        {"OK, box clear", ParametersPropertySheet::RESULT_OK, false, false, false},
        {"OK, box set", ParametersPropertySheet::RESULT_OK, true, false, true},
        {"generate", ParametersPropertySheet::RESULT_GENERATE, false, false, true},
        {"generate, batch", ParametersPropertySheet::RESULT_GENERATE, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> before = MasterCam::getOperationIds();
        // The host's list of requests grows over all cases, so each case measures only what it
        // adds.
        const size_t requestsBefore = control::regenerationRequests().size();
        ui::InteractionScript script;
        bool generateShown = false;
        script.act(
            [&](const ui::Interaction& shown) {
                // Asked while the sheet is open, since the button has no window afterwards. The
                // result is kept and checked once the command has returned.
                generateShown =
                    ui::isWindowVisible(ui::getDlgItem(shown.window, ParametersPropertySheet::GENERATE));
                editSheet([&](ParametersPropertySheet& sheet) {
                    sheet.getWorkingSet().secondOption = c.generateOnClose;
                    sheet.getWorkingSet().batch = c.batch;
                });
            },
            ParametersPropertySheet::INTERACTION_NAME);
        script.answer(c.answer, ParametersPropertySheet::INTERACTION_NAME);
        EXPECT_EQ(m_create_scallop(), 0);
        EXPECT_TRUE(generateShown);
        const std::vector<uint32_t> made = added(before);
        ASSERT_EQ(made.size(), 1u);
        // At most one more request than before, and the last one must name the operation just
        // made.
        const std::vector<int32_t> requests = control::regenerationRequests();
        EXPECT_EQ(requests.size(), requestsBefore + (c.requested ? 1 : 0));
        // The size check above does not stop the test, so an empty list is kept away from back().
        if (c.requested && !requests.empty()) {
            EXPECT_EQ(requests.back(), static_cast<int32_t>(made[0]));
        }
    }
}

TEST_F(ToolpathGeneratorTest, WithoutAMillingGroupNothingIsMade) {
    // With 0 no machine group is active, which undoes what SetUp arranged.
    control::setActiveMachineGroup(0);
    const size_t count = control::operationCount();
    // No sheet is scripted, because the command gives up before one opens. It still returns 0, so
    // the message box is the sign of the refusal.
    EXPECT_EQ(m_create_parallel(), 0);
    EXPECT_EQ(control::operationCount(), count);
    const std::vector<ui::MessageBoxRecord> boxes = ui::messageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Lumaro for Mastercam");
    EXPECT_EQ(boxes[0].text, u"No milling machine group is currently active.");
}

TEST_F(ToolpathGeneratorTest, AnOperationFromAGivenOrImportedSet) {
    m_create_parallel();  // the entries' session and context, as the menu has them
    Parameters given(Strategy::SPIRAL, UNIT_MILLIMETERS);
    given.title = u"Spiral from the menu";
    // Clears the sheet's generation box in advance, so the OK below makes the operation without
    // asking for a toolpath.
    given.secondOption = false;

    ui::InteractionScript script;
    script.answer(ParametersPropertySheet::RESULT_OK, ParametersPropertySheet::INTERACTION_NAME);
    std::vector<uint32_t> before = MasterCam::getOperationIds();
    // The set goes through the same sheet as a menu command, which is why an OK was queued first.
    const uint32_t id = ToolpathGenerator::createOperationFromParameters(given, 0, 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(added(before), std::vector<uint32_t>{id});
    EXPECT_EQ(mastercam::Operation(id).getName(), "Spiral from the menu");
    EXPECT_EQ(storedParameters(id).get<Strategy::Type>(ParameterID::STRATEGY), Strategy::SPIRAL);
    EXPECT_EQ(given.title, u"Spiral from the menu");  // the caller's set is not touched

    // A set without its strategy is refused before anything is made.
    Parameters withoutStrategy = given;
    // A copy loses its strategy, so the complete set stays usable for the export below.
    withoutStrategy.erase(ParameterID::STRATEGY);
    before = MasterCam::getOperationIds();
    // No answer is queued for the sheet: the refusal comes before one would open, with 0 as the
    // result.
    EXPECT_EQ(ToolpathGenerator::createOperationFromParameters(withoutStrategy, 0, 0), 0u);
    EXPECT_EQ(MasterCam::getOperationIds(), before);

    // Import: nothing when the user cancels the file dialog; else the chosen
    // document makes the operation.
    const std::filesystem::path document = settings / "spiral.param.xml";
    // Written from the same set, so the import below can be compared with what was given.
    ASSERT_TRUE(exportParametersToFile(given, fromUTF8(document.string()), MasterCam::getUnit()));
    // Takes the place of the file dialog and answers with the exported document. It refers to the
    // path, which therefore has to outlive it.
    const ui::CommonDialogProvider pickDocument{
        [&](const ui::FileDialogRequest&) {
            return ui::FileDialogOutcome{true, fromUTF8(document.string()), 1, {}};
        },
        nullptr, nullptr};
    {
        // An outcome left at its defaults counts as a cancelled dialog. The scope ends with this
        // block, before the provider that picks the document is put in place.
        const ui::CommonDialogProviderScope cancel(
            {[](const ui::FileDialogRequest&) { return ui::FileDialogOutcome{}; }, nullptr, nullptr});
        before = MasterCam::getOperationIds();
        EXPECT_EQ(ToolpathGenerator::importOperation(0), 0u);
        EXPECT_EQ(MasterCam::getOperationIds(), before);
    }
    const ui::CommonDialogProviderScope provider(pickDocument);
    // The first OK was used up by the given set, so the import needs an answer of its own.
    script.answer(ParametersPropertySheet::RESULT_OK, ParametersPropertySheet::INTERACTION_NAME);
    before = MasterCam::getOperationIds();
    const uint32_t imported = ToolpathGenerator::importOperation(0);
    EXPECT_NE(imported, 0u);
    EXPECT_EQ(added(before), std::vector<uint32_t>{imported});
    // The title has come through the file: written by the export, read by the import and given to
    // the operation as its name.
    EXPECT_EQ(mastercam::Operation(imported).getName(), "Spiral from the menu");
    // Holds for the whole test: neither the refused set nor the cancelled import shows a message
    // box.
    EXPECT_TRUE(ui::messageBoxLog().empty());
}

TEST_F(ToolpathGeneratorTest, ShiftTakesTheVisibleSurfacesOnlyForSurfaceStrategies) {
    // One square surface of four points, given as twelve coordinates, and two triangles, given as
    // six indices. The part thus has exactly one visible surface to take.
    control::addSurface({{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}});
    struct Case {
        const char* name;
        int (*command)();
        bool shift;
        uint32_t surfaces;
    };
    // Only parallel with Shift takes the surface. Without Shift it stays at 0, and swarf, morph
    // and the 2D pocket ignore the key, so neither the key nor the strategy is enough alone.
    const Case cases[] = {
        {"parallel", &m_create_parallel, false, 0},
        {"parallel with Shift", &m_create_parallel, true, 1},
        {"swarf with Shift", &m_create_swarf, true, 0},
        {"morph with Shift", &m_create_morph, true, 0},
        {"2D pocket with Shift", &m_create_pocket_2d, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put in place before the command, which reads the key while it makes the operation.
        platform::setKeyStateProvider(
            [&c](int key) -> uint16_t { return c.shift && key == platform::kKeyShift ? 0x8000 : 0; });
        const std::vector<uint32_t> before = MasterCam::getOperationIds();
        ui::InteractionScript script;
        script.answer(ParametersPropertySheet::RESULT_OK, ParametersPropertySheet::INTERACTION_NAME);
        EXPECT_EQ(c.command(), 0);
        // Removed at once, because the provider refers to this round's case and must not be called
        // after it.
        platform::setKeyStateProvider(nullptr);
        const std::vector<uint32_t> made = added(before);
        ASSERT_EQ(made.size(), 1u);
        // Counts the drive surfaces stored with the new operation: 1 when the visible surface was
        // taken, otherwise 0.
        EXPECT_EQ(MasterCam::countOperationSurfaces(made[0]).drive, c.surfaces);
    }
}
