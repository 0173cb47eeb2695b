/*
 * Runs parametersDialog and parametersEntry from opening to OK or Cancel and checks what ends up
 * in the operation, the caller's set and the host's tool table. A test queues its edits and the
 * sheet's answer in an InteractionScript before the call, because the call returns only when the
 * sheet is closed. The script reaches the open sheet through Global::operationDialogs, edits its
 * working set or drives its controls, and then answers. Afterwards the tests read the operation
 * and the tools back from the host. The last two tests visit the pages of all named strategies in
 * both units, then open the sheet a second time to compare what it shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "platform/os/Desktop.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/entry/ParametersDialog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/tests/OperationCacheFixture.h"
#include "qor/tests/SheetTour.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/manager/UpdateToolDialog.h"
#include "qor/ui/pages/common/HolderParametersPropertyPage.h"
#include "qor/ui/pages/common/ToolParametersPropertyPage.h"
#include "qor/ui/pages/engine/PageSpec.h"
#include "qor/ui/pages/engine/StrategyPages.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/ToolSystem.h"
#include "standins/mastercam/ToolSystemControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace ui = platform::ui;

namespace {

// The part's tools and the add-in's operations using them, with the add-in's
// context and settings of the test's own.
class ParametersDialogTest : public OperationCacheTest {
protected:
    // As a member it is made before SetUp and removed after TearDown, so it is there for the whole
    // life of the application context.
    qortest::TempFolder settings;

    void SetUp() override {
        getNativeLocale(u"Built-in");
        ApplicationContext::create();
    }
    void TearDown() override {
        // The context goes first, while the operations and the host of the base fixture still
        // exist.
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    // A 10 mm flat end mill of the number in the slot.
    static void addTool(int32_t slot, int32_t number) {
        mastercam::tp_tool record;
        // Fields not set below stay zero, which is where the tables get a spindle speed of 0 from.
        // The cast to void* keeps compilers from warning about clearing a class type with memset.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.slot = slot;
        record.tool_no = number;
        record.type = 10;
        record.dia = 10;
        record.metric = 1;
        ASSERT_TRUE(control::setTool(record));
    }
    // An operation of the add-in storing a parallel set, using the tool slot.
    uint32_t addUsing(uint32_t slot) {
        // The operation is first stored without the slot, then changed through a host operation
        // object and flushed; the refresh lets the cache see the result. Slot 0 gives an operation
        // without one of the test's tools.
        const uint32_t id = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
        mastercam::Operation operation(id);
        operation.setToolSlot(static_cast<int32_t>(slot));
        EXPECT_TRUE(MasterCam::flush(operation));
        OperationCache::refresh();
        return id;
    }
    // In a document of the unit, the current operation: the strategy's
    // built-in set on tool 1 in slot 1.
    uint32_t addCurrent(Strategy::Type strategy, Unit unit) {
        // The unit is set before anything is added. The tool stays a metric one of 10 mm in an
        // inch document too, so inch runs also cover a tool whose unit differs from the
        // document's.
        control::setDocumentUnit(unit == UNIT_INCHES ? control::DocumentUnit::ENGLISH
                                                     : control::DocumentUnit::METRIC);
        addTool(1, 1);
        const uint32_t id = addStored(Parameters(strategy, unit));
        mastercam::Operation operation(id);
        operation.setToolSlot(1);
        EXPECT_TRUE(MasterCam::flush(operation));
        OperationCache::refresh();
        // The sheet is opened for the current operation, so the tests make it current before they
        // start the dialog.
        MasterCam::setCurrentOperation(id);
        return id;
    }
    // Reads the set back from the operation, so it shows what was stored and not what a test holds
    // in memory. A failed load is recorded and an empty set returned; the warnings are dropped.
    static Parameters loaded(uint32_t id) {
        Parameters set;
        std::vector<std::u16string> warnings;
        EXPECT_TRUE(Parameters::loadFromOperation(id, set, warnings));
        return set;
    }
    // Edits made on the open sheet of the operation, then the sheet's answer.
    static void answerSheet(ui::InteractionScript& script, uint32_t id,
                            const std::function<void(ParametersPropertySheet&)>& edit, intptr_t answer) {
        // The script keeps its own copy of the edit, so a temporary function may be passed in.
        // Whatever that function captured by reference must still live until the dialog has
        // returned.
        script.act(
            [id, edit](const ui::Interaction&) {
                // A failed assertion leaves just this function: the test is marked as failed, and
                // the queued answer still closes the sheet.
                ASSERT_TRUE(Global::operationDialogs.contains(id));
                edit(*Global::operationDialogs.at(id));
            },
            ParametersPropertySheet::INTERACTION_NAME);
        // Queued after the edits, because the steps are used up in order and an answer closes the
        // sheet.
        script.answer(answer, ParametersPropertySheet::INTERACTION_NAME);
    }
};

}  // namespace

// Settles an edited tool with the host's tool table. A tool used by one operation is changed in
// place; for a shared one the user chooses between updating it, creating a new one and cancelling.
// Each row lists what slot 1 must hold afterwards.
TEST_F(ParametersDialogTest, TheEditedToolIsSettledWithTheHostsToolTable) {
    struct Case {
        const char* name;
        bool shared;
        std::optional<intptr_t> question;  // the answer to the update-tool question, when it is asked
        // What parametersDialog returns: 1 when the sheet was accepted, 0 when it was cancelled,
        // which includes cancelling the question about the tool.
        uint32_t answer;
        // The host's tool in slot 1 afterwards; a new slot for the set when asked.
        uint32_t number;
        // Empty when the name must stay as it was before the sheet opened.
        std::string hostName;
        double spindleSpeed;
        double diameter;
        bool newSlot;
    };
    // The edit: number 5, name "renamed", 5000 rpm and 12 mm.
    const Case cases[] = {
        {"unchanged", false, std::nullopt, 1, 1, "", 0, 10, false},
        {"changed, used by no other", false, std::nullopt, 1, 5, "renamed", 5000, 12, false},
        // The operation's previous tool with the edited number and name: not its speed or size.
        {"shared, update", true, UpdateToolDialog::UPDATE, 1, 5, "renamed", 0, 10, false},
        {"shared, create", true, UpdateToolDialog::CREATE, 1, 1, "", 0, 10, true},
        {"shared, cancel", true, UpdateToolDialog::CANCEL, 0, 1, "", 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row, so that tools and operations of the row before cannot count as
        // users of slot 1.
        control::HostScope fresh;
        addTool(1, 1);
        const uint32_t id = addUsing(1);
        if (c.shared) {
            // A second operation on the same slot is what makes the tool shared and brings up the
            // question.
            addUsing(1);
        }
        MasterCam::setCurrentOperation(id);
        Parameters set = loaded(id);
        // A copy for the cancelled row, where the dialog must leave the caller's set untouched.
        const Parameters before = set;
        const std::string hostNameBefore = Tool::getToolFromSlot(1).hostName;
        // The journal is cleared so that the check for unscripted questions below covers this row
        // alone.
        ui::clearInteractionJournal();

        ui::InteractionScript script;
        answerSheet(
            script, id,
            [&](ParametersPropertySheet& sheet) {
                // Finds the first row by its results. The cancelled row also expects number 1 but
                // returns 0, so it does get the edit.
                if (c.answer == 1 && c.number == 1 && !c.newSlot) {
                    return;  // unchanged
                }
                ToolSpecification& tool = sheet.getWorkingSet().tool;
                // For "create" the number and name stay as they are and only speed and size
                // change; the other rows change all four.
                tool.number = c.newSlot ? 1 : 5;
                tool.hostName = c.newSlot ? tool.hostName : "renamed";
                tool.spindleSpeed = 5000;
                tool.diameter = 12;
            },
            ParametersPropertySheet::RESULT_OK);
        // The question comes up after the sheet was answered with OK, so its answer is queued
        // last.
        if (c.question) {
            script.answer(*c.question, UpdateToolDialog::TEMPLATE_NAME);
        }
        EXPECT_EQ(parametersDialog(mastercam::Operation(id), &set, true), c.answer);
        // Nothing left over proves that an expected question was really asked; the next check
        // proves that no other one was.
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_TRUE(ui::unscriptedInteractions().empty());

        const ToolSpecification slotTool = Tool::getToolFromSlot(1);
        EXPECT_EQ(slotTool.number, c.number);
        EXPECT_EQ(slotTool.hostName, c.hostName.empty() ? hostNameBefore : c.hostName);
        EXPECT_DOUBLE_EQ(slotTool.spindleSpeed, c.spindleSpeed);
        EXPECT_DOUBLE_EQ(slotTool.diameter, c.diameter);
        if (c.newSlot) {
            // The new tool gets a slot of its own with the edited 12 mm, and both the caller's set
            // and the host's operation must point to it. Slot 1 keeps its old values, as checked
            // above.
            EXPECT_NE(set.toolSlot, 1u);
            EXPECT_DOUBLE_EQ(Tool::getToolFromSlot(set.toolSlot).diameter, 12);
            EXPECT_EQ(mastercam::Operation(id).getToolSlot(), static_cast<int32_t>(set.toolSlot));
        } else {
            EXPECT_EQ(set.toolSlot, 1u);
        }
        if (c.answer == 0) {
            EXPECT_EQ(compareParameters(set, before), PARAMETERS_EQUAL);  // the caller's set as it was
        }
    }
}

// Follows the return value, the dirty mark and the version stamp through four endings of the
// sheet. The values combine: 1 stands for accepted and 2 for something changed, so an accepted
// change gives 3 and a cancel after picking geometry gives 2.
TEST_F(ParametersDialogTest, WhatChangedIsStampedMarkedAndWritten) {
    addTool(1, 1);
    const uint32_t id = addUsing(1);
    MasterCam::setCurrentOperation(id);
    // The entry edited throughout this test is the set's tolerance.
    const ParameterID stepover = ParameterID::TOLERANCE;
    struct Case {
        const char* name;
        std::function<void(ParametersPropertySheet&)> edit;
        intptr_t sheetAnswer;
        uint32_t answer;
        bool dirty;
        bool stamped;
    };
    const Case cases[] = {
        // A value within the comparison's tolerance keeps its previous value exactly.
        {"accepted unchanged",
         [&](ParametersPropertySheet& sheet) {
             Parameters& edited = sheet.getWorkingSet();
             // Adding 1e-10 is too little to count as a change, but it would show in an exact
             // comparison if the edited value were taken over.
             edited.set(stepover, edited.get<double>(stepover) + 1e-10);
         },
         ParametersPropertySheet::RESULT_OK, 1, false, false},
        {"accepted changed",
         [&](ParametersPropertySheet& sheet) {
             Parameters& edited = sheet.getWorkingSet();
             edited.set(stepover, edited.get<double>(stepover) * 2);
         },
         ParametersPropertySheet::RESULT_GENERATE, 3, true, true},
        // Geometry picked in the sheet is in the host already: recorded on cancel too.
        {"cancelled after picking geometry",
         [](ParametersPropertySheet& sheet) { sheet.setGeometryModified(); },
         ParametersPropertySheet::RESULT_CANCEL, 2, true, true},
        {"cancelled", [](ParametersPropertySheet&) {}, ParametersPropertySheet::RESULT_CANCEL, 0, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one operation, so the mark left by the row before has to go first.
        mastercam::Operation(id).clearDirty();
        Parameters set = loaded(id);
        // Zeroed in the caller's set so that the operation's id, which the stamp writes here, can
        // be told from an older stamp.
        set.set(ParameterID::LEGACY_INT_10011, 0);
        // Read anew for each row, because the second row stores a doubled value that the later
        // rows then start from.
        const double tolerance = set.get<double>(stepover);
        ui::InteractionScript script;
        answerSheet(script, id, c.edit, c.sheetAnswer);
        EXPECT_EQ(parametersDialog(mastercam::Operation(id), &set, true), c.answer);
        EXPECT_EQ(mastercam::Operation(id).isDirty(), c.dirty);
        EXPECT_EQ(set.get<int32_t>(ParameterID::LEGACY_INT_10011), c.stamped ? static_cast<int32_t>(id) : 0);
        if (c.stamped) {
            EXPECT_EQ(set.get<int32_t>(ParameterID::MAJOR), static_cast<int32_t>(Product::getVersionMajor()));
            EXPECT_EQ(set.get<int32_t>(ParameterID::BUILD), static_cast<int32_t>(Product::getVersionBuild()));
            // The stamp also records how many geometry associations the host counts for the
            // operation.
            EXPECT_EQ(set.get<int32_t>(ParameterID::LEGACY_INT_10013),
                      static_cast<int32_t>(mastercam::Geometry::countAssociations(id)));
        }
        if (c.answer == 1) {
            EXPECT_EQ(set.get<double>(stepover), tolerance);  // exactly, not within the tolerance
        }
        if (c.answer == 3) {
            // Read from the operation again, which shows that the change was written there and not
            // only handed back to the caller.
            EXPECT_DOUBLE_EQ(loaded(id).get<double>(stepover), tolerance * 2);  // the changed set is stored
        }
        if (c.answer == 2) {
            EXPECT_TRUE(mastercam::Operation(id).isDirty());
            EXPECT_EQ(set.get<double>(stepover), tolerance);  // the caller's set, stamped
        }
        // The sheet must remove itself from the table when it closes; a stale entry would point to
        // a destroyed sheet.
        EXPECT_TRUE(Global::operationDialogs.empty());
    }
}

// Shift held while cancelling releases the reference the library holds on itself, which must
// happen once and not with each cancel.
TEST_F(ParametersDialogTest, ShiftHeldWhileCancellingDropsTheLibrarysOwnReference) {
    const uint32_t id = addUsing(0);
    // Replaces the real keyboard: the high bit of a key state means that the key is down, and
    // Shift alone reports it.
    platform::setKeyStateProvider(
        [](int key) -> uint16_t { return key == platform::kKeyShift ? 0x8000 : 0; });
    // The reference a resident library holds on itself (this program's own
    // module stands for the library).
    Global::residentReferences = 1;
    // The second round starts with the count already at 0 and must leave it there.
    for (int cancel = 0; cancel < 2; ++cancel) {
        Parameters set = loaded(id);
        ui::InteractionScript script;
        script.answer(ParametersPropertySheet::RESULT_CANCEL, ParametersPropertySheet::INTERACTION_NAME);
        EXPECT_EQ(parametersDialog(mastercam::Operation(id), &set, false), 0u);
        EXPECT_EQ(Global::residentReferences, 0u);
    }
    // The provider is shared by the whole process, so without this later tests would run with
    // Shift held down.
    platform::setKeyStateProvider(nullptr);
}

// Opens the sheet three times and notes the page it starts on. A page chosen before OK is
// remembered, one chosen before Cancel is not.
TEST_F(ParametersDialogTest, TheEntryOpensOnThePageLastAcceptedAlsoAfterARestart) {
    addTool(1, 1);
    const uint32_t id = addUsing(1);
    std::vector<std::u16string> opened;
    // Needs no return value, since ASSERT_TRUE can only be used in a function returning void. The
    // script lives inside, so each opening has its own.
    const auto openAndAnswer = [&](const std::u16string& choose, intptr_t answer) {
        ASSERT_TRUE(MasterCam::setCurrentOperation(id));
        ui::InteractionScript script;
        answerSheet(
            script, id,
            [&](ParametersPropertySheet& sheet) {
                // The key is noted before another page is chosen, so it is the page the sheet
                // opened on by itself.
                opened.push_back(sheet.getActivePageKey());
                sheet.selectPage(choose);
            },
            answer);
        // The entry reports true just for OK.
        EXPECT_EQ(parametersEntry(), answer == ParametersPropertySheet::RESULT_OK);
    };
    openAndAnswer(u"holder", ParametersPropertySheet::RESULT_OK);
    // A restart: the remembered page comes from the user's settings.
    Options::options().setPreviousDialogPage(u"strategy");
    // Opens on "holder" and not on the "strategy" set just above, so the stored page wins over the
    // value in memory. Its own choice "geometry" is lost with Cancel, and the third opening starts
    // on "holder" too.
    openAndAnswer(u"geometry", ParametersPropertySheet::RESULT_CANCEL);
    openAndAnswer(u"tool", ParametersPropertySheet::RESULT_OK);
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"tool", u"holder", u"holder"}));
    // Reads the user's settings directly, so the check does not depend on the value the options
    // hold in memory.
    const Validified<std::u16string> stored =
        RegistryKey::open(RegistryKey::kCurrentUser, getParametersDialogKey(), RegistryKey::kRead,
                          RegistryKey::kDefaultView)
            .getText(std::u16string(u"previous page"));
    EXPECT_EQ(stored, Validified<std::u16string>(u"tool"));
}

// Marks operations whose rest material comes, directly or through others, from an edited one, and
// checks that the walk ends. Marking from a must reach b and c but not a itself; marking from c
// must reach nothing.
TEST_F(ParametersDialogTest, RestMaterialDependentsAreMarkedAndCyclesEnd) {
    // The edited operation and four after it: b takes its rest material
    // from a, c from b; d and e from each other, a cycle the walk leaves.
    const uint32_t a = addUsing(0);
    // Stores a set that takes its rest material from an operation, with that operation's id as the
    // source, and returns the id of the new operation.
    const auto restFrom = [&](uint32_t source) {
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        set.set(ParameterID::REST_MATERIAL_SOURCE, 1);
        set.set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int32_t>(source));
        return addStored(set);
    };
    const uint32_t b = restFrom(a);
    const uint32_t c = restFrom(b);
    // Made with source 0 at first, because e does not exist yet; it is pointed at e below, which
    // closes the loop d, e, d.
    const uint32_t d = restFrom(0);
    const uint32_t e = restFrom(d);
    Parameters looped = loaded(d);
    looped.set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int32_t>(e));
    OperationCache::setParameters(d, looped);
    // Taken from the host after the cache counted its list: never read.
    const uint32_t late = [&] {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        // The opcode makes the record an add-in operation, so it is not passed over merely for
        // being of another kind.
        record.opcode = mastercam::OP_TYPE_CHOOK;
        return static_cast<uint32_t>(control::addOperation(record));
    }();
    // The host's list now includes the late operation, while the cache still works with the count
    // it took before.
    MasterCam::reloadOperations();
    Parameters fromA(Strategy::PARALLEL, UNIT_MILLIMETERS);
    fromA.set(ParameterID::REST_MATERIAL_SOURCE, 1);
    fromA.set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int32_t>(a));
    // The late operation names a as its source and so would be marked if the walk went past the
    // cache's count.
    OperationCache::setParameters(late, fromA);

    const auto dirty = [&] {
        std::vector<uint32_t> marked;
        for (uint32_t id : {a, b, c, d, e, late}) {
            if (mastercam::Operation(id).isDirty()) {
                marked.push_back(id);
            }
        }
        return marked;
    };
    markDependentRestMaterialOperations(a);
    EXPECT_EQ(dirty(), (std::vector<uint32_t>{b, c}));
    // Cleared so that marks seen after the second walk can only come from that walk.
    for (uint32_t id : {b, c}) {
        mastercam::Operation(id).clearDirty();
    }
    markDependentRestMaterialOperations(c);
    EXPECT_TRUE(dirty().empty());
}

namespace {

// What a person does on the open sheet, in order.
enum class Step {
    CHOOSE_DEFAULT_HOLDER,  // the holder page, its first holder
    NEW_HOLDER,             // the holder page, "New holder" made in the host's editor
    CHOOSE_TOOL_1,          // the tool page, the tool in slot 1
    CHOOSE_TOOL_2,
    VISIT_HOLDER,         // the holder page shown, then the operation page
    LEAVE_HOLDER,         // the operation page shown
    NEW_TOOL,             // the tool page, "New tool", which becomes the operation's tool
    DELETE_TOOL_2,        // the tool page, the tool in slot 2 chosen and removed with Delete
    EDIT_TOOL_1,          // the tool page, the tool in slot 1 edited to 12 mm in the host's tool dialog
    REFUSE_UPDATE,        // the host refuses its next change of a tool
    REFUSE_HOLDER_AT_OK,  // the host takes the tool at OK and refuses its holder
};

// The slot's tool in the machine group 1, so that the tool page lists it.
void joinMachineGroup(uint32_t slot) {
    namespace tl = mastercam::Cnc::Tool;
    // The host hands out the assembly for the slot; the change takes effect for the tool system
    // through UpdateAssembly, so both calls must succeed.
    std::shared_ptr<tl::TlAssembly> assembly;
    ASSERT_TRUE(tl::GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly));
    assembly->SetMachineGroup(1);
    ASSERT_TRUE(tl::GetToolSystem().UpdateAssembly(*assembly, 0));
}

void giveHostHolder(uint32_t slot, const std::u16string& name, double diameter) {
    namespace tl = mastercam::Cnc::Tool;
    std::shared_ptr<tl::TlAssembly> assembly;
    ASSERT_TRUE(tl::GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly));
    // One straight segment, 40 long with the same diameter at both ends, is enough to make a
    // holder that can be recognised by its name.
    auto holder = std::make_shared<tl::TlHolder>();
    holder->SetName(name);
    holder->AddSegment(diameter, diameter, 40);
    assembly->SetMainHolder(holder);
    // Diameter 30 gives a projection of 60 and 32 gives 64, so the two tools cannot be mistaken
    // for each other.
    assembly->SetStickout(diameter * 2);  // each tool its own projection
    ASSERT_TRUE(tl::GetToolSystem().UpdateAssembly(*assembly, 0));
}

// Asks the host and not the sheet, so it shows where a holder really landed. A tool without one
// gives the same "(none)" that the table below uses.
std::u16string hostHolderName(uint32_t slot) {
    HolderSpecification holder;
    return Tool::getHolder(slot, holder) ? holder.getName() : u"(none)";
}

}  // namespace

// Tools and holders chosen in any order, then OK or Cancel: each holder lands
// on the tool it was chosen for, a visit asks nothing, and a tool without a
// holder (a new one, or one made by "Create") takes the holder it should have.
TEST_F(ParametersDialogTest, ToolsAndHoldersChosenInAnyOrderLandOnTheirTools) {
    // One row holds the tools and their users at the start, the steps on the sheet, the answers to
    // questions and the host's state at the end.
    struct Case {
        const char* name;
        bool holderOn1;  // slot 1's tool starts with the holder "one"
        bool shared1;    // other operations use slot 1
        bool shared2;    // and slot 2
        std::vector<Step> steps;
        // A question that finds no answer here is journalled as unscripted and fails the row, so
        // an empty list also means that nothing may be asked.
        std::vector<intptr_t> questions;  // the answers to "Update Tool", in order
        intptr_t sheetAnswer;
        // Afterwards: the operation's slot (0 for a new one), the holders of
        // slots 1 and 2 and of a new slot, the number of host tools.
        uint32_t slot;
        std::u16string holder1;
        std::u16string holder2;
        std::u16string holderNew;
        size_t tools;
        // What the user was told, and slot 1's diameter.
        std::vector<std::u16string> told = {};
        // The diameter addTool gives; only the rows that edit tool 1 in the host's dialog expect
        // another one.
        double diameter1 = 10;
    };
    using S = Step;
    const intptr_t ok = ParametersPropertySheet::RESULT_OK;
    const intptr_t cancel = ParametersPropertySheet::RESULT_CANCEL;
    const std::u16string none = u"(none)";
    const std::u16string def = u"Default holder";
    // For a shared tool 1 with the holder "one", CANCEL leaves "one" on it, UPDATE puts the chosen
    // holder on it, and CREATE leaves "one" there and puts the chosen holder on a third tool that
    // the operation then uses. Slot 2 keeps "two" unless the tool itself is removed.
    const Case cases[] = {
        {"holder for 1, then tool 2",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::CHOOSE_TOOL_2},
         {},
         ok,
         2,
         def,
         u"two",
         none,
         2},
        {"holder for shared 1 refused at leaving, then tool 2",
         true,
         true,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::CHOOSE_TOOL_2},
         {UpdateToolDialog::CANCEL},
         ok,
         2,
         u"one",
         u"two",
         none,
         2},
        {"tool 2 and back to 1 after a holder for 1",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::CHOOSE_TOOL_2, S::CHOOSE_TOOL_1},
         {},
         ok,
         1,
         def,
         u"two",
         none,
         2},
        {"a visit after switching to a shared tool asks nothing",
         true,
         true,
         true,
         {S::VISIT_HOLDER, S::CHOOSE_TOOL_2, S::VISIT_HOLDER},
         {},
         ok,
         2,
         u"one",
         u"two",
         none,
         2},
        {"a new holder for a tool that has none",
         false,
         false,
         false,
         {S::NEW_HOLDER, S::LEAVE_HOLDER},
         {},
         ok,
         1,
         u"made",
         u"two",
         none,
         2},
        {"create for a shared tool takes the chosen holder",
         true,
         true,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::LEAVE_HOLDER},
         {UpdateToolDialog::CREATE},
         ok,
         0,
         u"one",
         u"two",
         def,
         3},
        {"update for a shared tool",
         true,
         true,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::LEAVE_HOLDER},
         {UpdateToolDialog::UPDATE},
         ok,
         1,
         def,
         u"two",
         none,
         2},
        // Leaving the page hands the holder over at once: Cancel keeps it.
        {"cancel after the holder was handed over",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::LEAVE_HOLDER},
         {},
         cancel,
         1,
         def,
         u"two",
         none,
         2},
        {"cancel on the holder page",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER},
         {},
         cancel,
         1,
         u"one",
         u"two",
         none,
         2},
        {"a new tool takes the holder chosen for it",
         true,
         false,
         false,
         {S::VISIT_HOLDER, S::NEW_TOOL, S::CHOOSE_DEFAULT_HOLDER},
         {},
         ok,
         0,
         u"one",
         u"two",
         def,
         3},
        {"a holder for 1, then tool 2 removed",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::DELETE_TOOL_2},
         {},
         ok,
         1,
         def,
         none,
         none,
         1},
        // The removal is handed over at once.
        {"tool 2 removed, then cancel",
         true,
         false,
         false,
         {S::DELETE_TOOL_2},
         {},
         cancel,
         1,
         u"one",
         none,
         none,
         1},
        {"a holder for 1, then 1 edited in the host's dialog",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::EDIT_TOOL_1},
         {},
         ok,
         1,
         def,
         u"two",
         none,
         2,
         {},
         12},
        // The host's dialog changed the host's tool; Cancel keeps it.
        {"1 edited in the host's dialog, then cancel",
         true,
         false,
         false,
         {S::EDIT_TOOL_1},
         {},
         cancel,
         1,
         u"one",
         u"two",
         none,
         2,
         {},
         12},
        // The user hears of the refusal as the page is left; OK hands the
        // holder over again, which the host now takes.
        {"the host refuses the holder as the page is left",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::REFUSE_UPDATE, S::LEAVE_HOLDER},
         {},
         ok,
         1,
         def,
         u"two",
         none,
         2,
         {u"The tool did not take the chosen holder: the tool keeps its previous holder."}},
        {"the host refuses the holder at OK",
         true,
         false,
         false,
         {S::CHOOSE_DEFAULT_HOLDER, S::REFUSE_HOLDER_AT_OK},
         {},
         ok,
         1,
         u"one",
         u"two",
         none,
         2,
         {u"The tool did not take the chosen holder: the tool keeps its previous holder."}},
        {"create for a shared tool without a holder takes the new holder",
         false,
         true,
         false,
         {S::NEW_HOLDER, S::LEAVE_HOLDER},
         {UpdateToolDialog::CREATE},
         ok,
         0,
         none,
         u"two",
         u"made",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the row a new host. The expected numbers of tools hold only if none are left from
        // the row before.
        control::HostScope fresh;
        control::setMachineGroup(control::makeMachineGroup(1, 1));
        // The tool page lists the tools of the active machine group, so the group must exist and
        // be active before the sheet opens.
        control::setActiveMachineGroup(1);
        addTool(1, 1);
        addTool(2, 2);
        joinMachineGroup(1);
        joinMachineGroup(2);
        if (c.holderOn1) {
            giveHostHolder(1, u"one", 30);
        }
        // Always given, so that a holder meant for tool 1 but put on tool 2 would show as a
        // changed name.
        giveHostHolder(2, u"two", 32);
        const uint32_t id = addUsing(1);
        if (c.shared1) {
            // Another operation on the slot makes its tool shared, which is what brings up the
            // question when the holder page is left.
            addUsing(1);
        }
        if (c.shared2) {
            addUsing(2);
        }
        MasterCam::setCurrentOperation(id);
        Parameters set = loaded(id);
        ui::clearInteractionJournal();
        // Both logs are cleared here because they are read at the end to find what this row alone
        // asked and told.
        ui::clearMessageBoxLog();

        ui::InteractionScript script;
        answerSheet(
            script, id,
            [&](ParametersPropertySheet& sheet) {
                // The questions come as the holder page is left.
                ui::InteractionScript questions;
                // A script of its own for the time the sheet is open, as these questions come up
                // while the steps below run and before the outer script gives its answer.
                for (const intptr_t answer : c.questions) {
                    questions.answer(answer, UpdateToolDialog::TEMPLATE_NAME);
                }
                // The refused update is told in a box while the holder page is being left, so it
                // has to be answered from within the steps.
                if (std::find(c.steps.begin(), c.steps.end(), S::REFUSE_UPDATE) != c.steps.end()) {
                    questions.answer(ui::IDOK, u"Holder");
                }
                ui::UiDriver driver(sheet.m_hWnd);
                for (const Step step : c.steps) {
                    switch (step) {
                        case S::CHOOSE_DEFAULT_HOLDER:
                            sheet.selectPage(u"holder");
                            // Lets the page change be worked off before its controls are used; the
                            // other steps do the same after each change of page.
                            driver.pump();
                            // The first entry of the list is the one the table calls "Default
                            // holder".
                            ASSERT_TRUE(driver.select(HolderParametersPropertyPage::HOLDER_LIST, 0));
                            break;
                        case S::NEW_HOLDER:
                            sheet.selectPage(u"holder");
                            driver.pump();
                            // Queued before the click, because the host's editor opens and ends
                            // within it. Returning true stands for leaving the editor with OK.
                            control::queueHolderEditor([](mastercam::Cnc::Tool::TlHolder& made) {
                                made.SetName(u"made");
                                made.AddSegment(20, 20, 30);
                                return true;
                            });
                            ASSERT_TRUE(driver.click(HolderParametersPropertyPage::NEW_HOLDER));
                            ASSERT_TRUE(driver.select(HolderParametersPropertyPage::HOLDER_LIST, u"made*"));
                            break;
                        case S::CHOOSE_TOOL_1:
                        case S::CHOOSE_TOOL_2:
                            sheet.selectPage(u"tool");
                            driver.pump();
                            // List rows follow the slots here: row 0 is the tool in slot 1 and row
                            // 1 the one in slot 2.
                            ASSERT_TRUE(driver.listSelect(ToolParametersPropertyPage::TOOL_LIST,
                                                          step == S::CHOOSE_TOOL_1 ? 0 : 1));
                            break;
                        case S::VISIT_HOLDER:
                            sheet.selectPage(u"holder");
                            driver.pump();
                            // A visit ends like leaving: the operation page is shown next, and
                            // that is when a question would come.
                            [[fallthrough]];
                        case S::LEAVE_HOLDER:
                            sheet.selectPage(u"operation");
                            driver.pump();
                            break;
                        case S::NEW_TOOL:
                            sheet.selectPage(u"tool");
                            driver.pump();
                            ASSERT_TRUE(driver.click(ToolParametersPropertyPage::NEW_TOOL));
                            break;
                        case S::DELETE_TOOL_2: {
                            sheet.selectPage(u"tool");
                            driver.pump();
                            // Limited to this step, so it answers the confirmation of the removal
                            // and nothing else; the check below shows that it was asked.
                            ui::InteractionScript removal;
                            removal.answer(ui::IDYES, u"Remove tool");
                            ASSERT_TRUE(driver.listSelect(ToolParametersPropertyPage::TOOL_LIST, 1));
                            ASSERT_TRUE(driver.listKey(ToolParametersPropertyPage::TOOL_LIST, ui::VK_DELETE));
                            EXPECT_EQ(removal.remaining(), 0u);
                            break;
                        }
                        case S::EDIT_TOOL_1:
                            sheet.selectPage(u"tool");
                            driver.pump();
                            // Must be queued before the double click, which opens the host's tool
                            // dialog. The change goes to the host's tool at once, which is why
                            // Cancel keeps it.
                            control::queueToolEditor([](mastercam::Cnc::Tool::TlToolMill& tool) {
                                tool.SetOverallDiameter(12);
                                return true;
                            });
                            ASSERT_TRUE(driver.listDoubleClick(ToolParametersPropertyPage::TOOL_LIST, 0));
                            break;
                        case S::REFUSE_UPDATE:
                            // Makes the next update of an assembly fail, which here is the
                            // hand-over of the holder in the step that follows.
                            control::injectFault("UpdateAssembly");
                            break;
                        case S::REFUSE_HOLDER_AT_OK:
                            // The first update, which carries the tool, goes through and the
                            // second, which carries its holder, fails.
                            control::injectFault("UpdateAssembly", 2);
                            break;
                    }
                }
            },
            c.sheetAnswer);
        // This refusal comes after the sheet was answered, when the inner script is gone, so the
        // outer one has to answer the box.
        if (std::find(c.steps.begin(), c.steps.end(), S::REFUSE_HOLDER_AT_OK) != c.steps.end()) {
            script.answer(ui::IDOK, u"Holder");
        }
        // The return value is not looked at: the host's tools, the operation's slot and the
        // messages tell the result.
        parametersDialog(mastercam::Operation(id), &set, true);
        EXPECT_EQ(script.remaining(), 0u);
        // Reports each one by name instead of only a count, so that a failing row shows which
        // question was unexpected.
        for (const ui::InteractionRecord& record : ui::unscriptedInteractions()) {
            ADD_FAILURE() << "unscripted: " << std::string(record.name.begin(), record.name.end());
        }
        std::vector<std::u16string> told;
        for (const ui::MessageBoxRecord& box : ui::messageBoxLog()) {
            // The confirmation of a removal is a question the step itself caused, not news to the
            // user, so it stays out of the comparison.
            if (box.caption != u"Remove tool") {
                told.push_back(box.text);
            }
        }
        EXPECT_EQ(told, c.told);
        EXPECT_DOUBLE_EQ(Tool::getToolFromSlot(1).diameter, c.diameter1);

        const uint32_t slot = static_cast<uint32_t>(mastercam::Operation(id).getToolSlot());
        // Slots 1 and 2 are taken, so a new tool must have a higher one. Its exact number is not
        // fixed, which is why the table writes 0.
        if (c.slot == 0) {
            EXPECT_GT(slot, 2u);
            EXPECT_EQ(hostHolderName(slot), c.holderNew);
        } else {
            EXPECT_EQ(slot, c.slot);
        }
        EXPECT_EQ(hostHolderName(1), c.holder1);
        EXPECT_EQ(hostHolderName(2), c.holder2);
        // Catches a tool created needlessly or a removed one that is still listed.
        EXPECT_EQ(Tool::getToolsOfActiveMachineGroup().size(), c.tools);
    }
}

namespace {

// What a page's check boxes and lists show, by control id.
using Shown = std::map<int32_t, std::u16string>;

// Shows the pages one after another and reads them, changing no control. A page without check
// boxes or lists gets no entry in the map.
std::map<PageClass, Shown> shownChoices(ParametersPropertySheet& sheet) {
    std::map<PageClass, Shown> shown;
    ui::UiDriver driver(sheet.m_hWnd);
    for (const sheettour::TourPage& page : sheettour::sheetPages(sheet)) {
        EXPECT_TRUE(sheettour::showPage(sheet, driver, page.tab));
        // A second driver for the page's own window, because the control ids belong to the page
        // and not to the sheet.
        ui::UiDriver on(page.page->m_hWnd);
        for (const int32_t id : sheettour::controlsTakingInput(page.page->m_hWnd)) {
            const std::string kind = sheettour::controlKind(ui::getDlgItem(page.page->m_hWnd, id));
            if (kind == "check box") {
                shown[page.pageClass][id] = on.checked(id) ? u"checked" : u"clear";
            } else if (kind == "combo box") {
                shown[page.pageClass][id] = on.text(id);
            }
        }
    }
    return shown;
}

}  // namespace

// A person ticks every box and picks another item in every list of every
// page, then OK: what the pages show then is stored, and the sheet opened
// again shows it; Cancel stores nothing.
TEST_F(ParametersDialogTest, EveryChoiceOnEveryPageReachesTheOperationThroughOk) {
    // All named strategies in both units, since pages and lists depend on them; the trace names
    // the pair that failed.
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        for (const Unit unit : {UNIT_MILLIMETERS, UNIT_INCHES}) {
            SCOPED_TRACE(sheettour::strategySlug(strategy) + (unit == UNIT_INCHES ? " in" : " mm"));
            control::HostScope fresh;
            const uint32_t id = addCurrent(strategy, unit);
            // Cancel comes first, on the same operation, so the OK run also starts from a set that
            // a cancelled run had every chance to change.
            for (const intptr_t answer :
                 {ParametersPropertySheet::RESULT_CANCEL, ParametersPropertySheet::RESULT_OK}) {
                SCOPED_TRACE(answer == ParametersPropertySheet::RESULT_OK ? "OK" : "Cancel");
                const Parameters before = loaded(id);
                // The dialog works on this copy; the untouched one is what the cancelled run is
                // compared with.
                Parameters set = before;
                std::map<PageClass, Shown> chosen;
                ui::InteractionScript script;
                answerSheet(
                    script, id,
                    [&](ParametersPropertySheet& sheet) {
                        ui::UiDriver driver(sheet.m_hWnd);
                        for (const sheettour::TourPage& page : sheettour::sheetPages(sheet)) {
                            ASSERT_TRUE(sheettour::showPage(sheet, driver, page.tab));
                            ui::UiDriver on(page.page->m_hWnd);
                            for (const int32_t control : sheettour::controlsTakingInput(page.page->m_hWnd)) {
                                const ui::WindowHandle window = ui::getDlgItem(page.page->m_hWnd, control);
                                // An earlier choice may have taken this one away.
                                if (!ui::isWindowEnabled(window) || !ui::isWindowVisible(window)) {
                                    continue;
                                }
                                const std::string kind = sheettour::controlKind(window);
                                if (kind == "check box") {
                                    // A click turns the box over, so one that was ticked is
                                    // cleared: the aim is to change each state, not to tick all.
                                    on.click(control);
                                } else if (kind == "combo box") {
                                    const auto items = static_cast<int32_t>(on.items(control).size());
                                    // A list with one item offers nothing else to pick.
                                    if (items > 1) {
                                        // Moves to the next item and from the last back to the
                                        // first: with 3 items, selection 2 becomes (2 + 1) % 3 =
                                        // 0.
                                        on.select(control, (on.selection(control) + 1) % items);
                                    }
                                }
                            }
                        }
                        // Read after all pages have been changed, because a later choice can alter
                        // what an earlier page shows.
                        chosen = shownChoices(sheet);
                    },
                    answer);
                parametersDialog(mastercam::Operation(id), &set, true);
                // Counts what was seen, so that a sheet without readable pages cannot pass with
                // empty maps.
                size_t choices = 0;
                for (const auto& [page, controls] : chosen) {
                    choices += controls.size();
                }
                EXPECT_GT(choices, 5u);  // the person got to the pages
                const Parameters stored = loaded(id);
                if (answer == ParametersPropertySheet::RESULT_CANCEL) {
                    // Cancel must leave the stored set as it was; an empty list of changes is
                    // compared so that a failure prints the entries that differ.
                    EXPECT_EQ(sheettour::setChanges(before, stored), std::vector<std::string>{});
                    continue;
                }
                // Opened again, every page shows what was chosen, and showing it changes nothing.
                std::map<PageClass, Shown> reopened;
                Parameters shownSet;
                ui::InteractionScript again;
                answerSheet(
                    again, id,
                    [&](ParametersPropertySheet& sheet) {
                        reopened = shownChoices(sheet);
                        // Taken after all pages were shown, so it includes whatever merely showing
                        // a page would have changed.
                        shownSet = sheet.getWorkingSet();
                    },
                    ParametersPropertySheet::RESULT_CANCEL);
                // The second opening gets a copy, so the stored set stays fit for the comparison
                // at the end.
                Parameters unchanged = stored;
                parametersDialog(mastercam::Operation(id), &unchanged, true);
                for (const auto& [page, controls] : chosen) {
                    SCOPED_TRACE(sheettour::pageClassName(page));
                    // The text is copied, not referenced, because the expected value may be
                    // replaced below.
                    for (auto [control, text] : controls) {
                        // A rest material source of "operation" with no operation chosen is stored as none.
                        if (control == 1085 && text == u"Rest material operation") {
                            text = u"Disabled";
                        }
                        const auto found = reopened[page].find(control);
                        // A control may be missing this time, since stored values decide which
                        // controls take input; only those shown both times are compared.
                        if (found != reopened[page].end()) {
                            EXPECT_EQ(found->second, text) << control;
                        }
                    }
                }
                // Looking at the pages must not change the working set, or opening the sheet and
                // pressing OK would alter an operation nobody edited.
                EXPECT_EQ(sheettour::setChanges(stored, shownSet), std::vector<std::string>{});
            }
        }
    }
}

namespace {

// What a page's entry fields show, by control id.
std::map<PageClass, Shown> shownEntries(ParametersPropertySheet& sheet) {
    // Goes through the pages as shownChoices does, but reads the edit fields and keeps their text
    // exactly as displayed, with any percent sign.
    std::map<PageClass, Shown> shown;
    ui::UiDriver driver(sheet.m_hWnd);
    for (const sheettour::TourPage& page : sheettour::sheetPages(sheet)) {
        EXPECT_TRUE(sheettour::showPage(sheet, driver, page.tab));
        ui::UiDriver on(page.page->m_hWnd);
        for (const int32_t id : sheettour::controlsTakingInput(page.page->m_hWnd)) {
            if (sheettour::controlKind(ui::getDlgItem(page.page->m_hWnd, id)) == "edit") {
                shown[page.pageClass][id] = on.text(id);
            }
        }
    }
    return shown;
}

// The number a field shows ("12.5%" shows 12.5); none for a text.
std::optional<double> shownNumber(std::u16string text) {
    if (!text.empty() && text.back() == u'%') {
        text.pop_back();
    }
    // A lone "%" is empty by now and counts as no number. Anything else goes through the
    // evaluation the entry fields are written for, so an expression also gives its value.
    return text.empty() ? std::nullopt : mfcutil::widgets::evaluateEntryNumber(text);
}

std::u16string numberText(double value) {
    std::ostringstream text;
    // Ten significant digits keep 12.5 as "12.5" and cut a third to 0.3333333333. The characters
    // are plain ASCII, so they can be widened one by one.
    text << std::setprecision(10) << value;
    const std::string narrow = text.str();
    return std::u16string(narrow.begin(), narrow.end());
}

// Entries a person might type over what the field shows, most likely
// accepted first: near the shown number, then small numbers, then a text.
std::vector<std::u16string> newEntries(const std::u16string& shown) {
    std::vector<std::u16string> entries;
    if (const std::optional<double> number = shownNumber(shown)) {
        // A field showing 10 is offered 11, 10.5, 5, 9, 1, 2, 0.5 and 0 in this order. Some values
        // may appear twice, which only repeats an attempt.
        for (const double value :
             {*number + 1, *number + 0.5, *number / 2, *number - 1, 1.0, 2.0, 0.5, 0.0}) {
            // Typing the number already shown would prove nothing, so it is left out.
            if (value != *number) {
                entries.push_back(numberText(value));
            }
        }
    } else {
        // A field holding a text gets one more letter; "1" and "2" follow in case it refuses that.
        entries = {shown + u"x", u"1", u"2"};
    }
    return entries;
}

// The field takes the focus, its text is typed over, and Tab leaves it;
// false when the field kept the focus (it refused the entry).
bool typeAndTab(ui::UiDriver& page, int32_t id, const std::u16string& text) {
    const ui::WindowHandle field = page.control(id);
    ui::setFocus(field);
    // Selects the whole text, so that what is typed replaces it instead of being added to it.
    ui::sendMessage(field, ui::EM_SETSEL, 0, -1);
    EXPECT_TRUE(page.type(id, text)) << id;
    // Leaving the field is what makes it judge the entry, so the focus afterwards tells whether
    // the entry was accepted.
    page.key(ui::VK_TAB);
    return ui::getFocus() != field;
}

// The value the working set holds for a field of a page table, as the
// field shows it.
std::optional<double> heldValue(const Parameters& set, PageClass pageClass, int32_t control) {
    const PageSpec* spec = findPageSpec(pageClass);
    const FieldSpec* field = spec != nullptr ? findField(*spec, control) : nullptr;
    // No value when the page has no table, the table has no such control, or the set lacks the
    // entry; callers then skip the check.
    if (field == nullptr || !set.contains(field->parameter)) {
        return std::nullopt;
    }
    // Integers and ordinals are held as int and the rest is read as double; the right type has to
    // be asked for.
    if (field->kind == FieldKind::INTEGER || field->kind == FieldKind::ORDINAL) {
        return set.get<int>(field->parameter);
    }
    return set.get<double>(field->parameter);
}

// Compares only when there is a number on both sides, so text fields and fields outside the page
// tables pass without a check.
void expectHeld(const Parameters& set, PageClass pageClass, int32_t control, const std::u16string& shown) {
    const std::optional<double> held = heldValue(set, pageClass, control);
    const std::optional<double> number = shownNumber(shown);
    if (held && number) {
        // The tolerance grows with the number because a field shows rounded digits: 1e-6 for a
        // value of 0.5, but 0.001 for 1000.
        EXPECT_NEAR(*held, *number, 1e-6 * std::max(1.0, std::abs(*number)))
            << control << " shows " << std::string(shown.begin(), shown.end());
    }
}

}  // namespace

// A person types a new value into every field of every page (focus, type,
// Tab), then OK: every field's value is held by its parameter as it is
// left, stored at OK, the host's tool takes the tool's values, and the sheet
// opened again shows every field as it was at OK.
TEST_F(ParametersDialogTest, EveryFieldTypedOnEveryPageReachesTheOperationThroughOk) {
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        for (const Unit unit : {UNIT_MILLIMETERS, UNIT_INCHES}) {
            SCOPED_TRACE(sheettour::strategySlug(strategy) + (unit == UNIT_INCHES ? " in" : " mm"));
            control::HostScope fresh;
            const uint32_t id = addCurrent(strategy, unit);
            Parameters set = loaded(id);
            // These two are filled while the sheet is open and live outside the edit function, as
            // the sheet is gone when they are compared.
            std::map<PageClass, Shown> atOk;
            Parameters workingAtOk;
            size_t typed = 0;
            ui::InteractionScript script;
            answerSheet(
                script, id,
                [&](ParametersPropertySheet& sheet) {
                    ui::UiDriver driver(sheet.m_hWnd);
                    for (const sheettour::TourPage& page : sheettour::sheetPages(sheet)) {
                        SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
                        ASSERT_TRUE(sheettour::showPage(sheet, driver, page.tab));
                        ui::UiDriver on(page.page->m_hWnd);
                        for (const int32_t control : sheettour::controlsTakingInput(page.page->m_hWnd)) {
                            const ui::WindowHandle window = ui::getDlgItem(page.page->m_hWnd, control);
                            // Checked when the field's turn comes, not in advance, because a value
                            // typed earlier may have disabled or hidden it.
                            if (sheettour::controlKind(window) != "edit" || !ui::isWindowEnabled(window) ||
                                !ui::isWindowVisible(window) || on.readOnly(control)) {
                                continue;
                            }
                            // Kept so that the field can be given back its own text if it refuses
                            // all the new entries.
                            const std::u16string was = on.text(control);
                            bool taken = false;
                            for (const std::u16string& entry : newEntries(was)) {
                                // A refused entry is told in a box; the next one is typed over it.
                                ui::InteractionScript refusal;
                                // A new script for each attempt. If the entry is accepted, the
                                // unused answer disappears with the script and cannot answer a
                                // later box.
                                refusal.answer(ui::IDOK, u"Expression");
                                if (typeAndTab(on, control, entry)) {
                                    taken = true;
                                    break;
                                }
                            }
                            // Some fields accept none of the entries. The text they showed is
                            // typed back and must be accepted, or the focus would be stuck there;
                            // such a field is not counted as typed.
                            if (!taken) {
                                ui::InteractionScript refusal;
                                refusal.answer(ui::IDOK, u"Expression");
                                EXPECT_TRUE(typeAndTab(on, control, was))
                                    << control << " refuses what it showed";
                                continue;
                            }
                            ++typed;
                            // Reads the field again after it was left, since it may show the entry
                            // in another form than it was typed.
                            expectHeld(sheet.getWorkingSet(), page.pageClass, control, on.text(control));
                        }
                    }
                    // Taken after the last page, so values that changed because of other entries
                    // are included. These texts are what the stored set and the reopened sheet are
                    // held against.
                    atOk = shownEntries(sheet);
                    workingAtOk = sheet.getWorkingSet();
                    // Drops what was journalled while typing, so the check after the dialog covers
                    // just what OK itself brings up.
                    ui::clearInteractionJournal();
                },
                ParametersPropertySheet::RESULT_OK);
            parametersDialog(mastercam::Operation(id), &set, true);
            for (const ui::InteractionRecord& record : ui::unscriptedInteractions()) {
                ADD_FAILURE() << "unscripted at OK: " << std::string(record.name.begin(), record.name.end());
            }
            // Guards against a pass in which hardly any field could be reached.
            EXPECT_GT(typed, 10u);  // the person got to the fields
            const Parameters stored = loaded(id);
            // OK stamps the set with its time.
            workingAtOk.set(ParameterID::CREATION_TIME, stored.get<int>(ParameterID::CREATION_TIME));
            // Also written at OK, so the stored value is copied over. Without this the comparison
            // below would report the stamp as a change.
            workingAtOk.set(ParameterID::LEGACY_INT_10011, stored.get<int>(ParameterID::LEGACY_INT_10011));
            // What the sheet held at OK and what the operation stores must agree in all other
            // entries.
            EXPECT_EQ(sheettour::setChanges(workingAtOk, stored), std::vector<std::string>{});
            for (const auto& [page, controls] : atOk) {
                SCOPED_TRACE(sheettour::pageClassName(page));
                for (const auto& [control, text] : controls) {
                    // Compares the displayed texts with the stored set as well, so a field that
                    // shows one value and stores another is found.
                    expectHeld(stored, page, control, text);
                }
            }
            // The host's tool is the one the tool page showed.
            const ToolSpecification host = Tool::getToolFromSlot(stored.toolSlot);
            EXPECT_EQ(host.number, stored.tool.number);
            EXPECT_DOUBLE_EQ(host.diameter, stored.tool.diameter);
            EXPECT_DOUBLE_EQ(host.fluteLength, stored.tool.fluteLength);
            EXPECT_DOUBLE_EQ(host.shoulderLength, stored.tool.shoulderLength);
            EXPECT_DOUBLE_EQ(host.bodyLength, stored.tool.bodyLength);
            EXPECT_DOUBLE_EQ(host.spindleSpeed, stored.tool.spindleSpeed);
            EXPECT_DOUBLE_EQ(host.cuttingFeedrate, stored.tool.cuttingFeedrate);
            EXPECT_DOUBLE_EQ(host.plungeFeedrate, stored.tool.plungeFeedrate);
            EXPECT_DOUBLE_EQ(host.retractionFeedrate, stored.tool.retractionFeedrate);
            EXPECT_EQ(host.diameterOffset, stored.tool.diameterOffset);
            EXPECT_EQ(host.lengthOffset, stored.tool.lengthOffset);
            // The tool started with number 1. Had typing not reached it, the comparisons above
            // could pass with nothing changed on either side.
            EXPECT_NE(host.number, 1u);  // the typed number, not the one the tool had

            std::map<PageClass, Shown> reopened;
            ui::InteractionScript again;
            // The second opening only reads the fields and ends with Cancel, so it cannot hide a
            // difference by storing again.
            answerSheet(
                again, id, [&](ParametersPropertySheet& sheet) { reopened = shownEntries(sheet); },
                ParametersPropertySheet::RESULT_CANCEL);
            Parameters unchanged = stored;
            parametersDialog(mastercam::Operation(id), &unchanged, true);
            for (const auto& [page, controls] : atOk) {
                SCOPED_TRACE(sheettour::pageClassName(page));
                for (const auto& [control, text] : controls) {
                    const auto found = reopened[page].find(control);
                    // A field that no longer takes input this time has no text to compare and is
                    // passed over.
                    if (found != reopened[page].end()) {
                        // The texts themselves must agree, not just their numbers. They are
                        // narrowed so that a failure prints readable characters.
                        EXPECT_EQ(std::string(found->second.begin(), found->second.end()),
                                  std::string(text.begin(), text.end()))
                            << control;
                    }
                }
            }
        }
    }
}
