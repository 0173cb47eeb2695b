#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Module.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Windows.h"
#include "qor/Options.h"
#include "qor/entry/FailureReporting.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/entry/ParametersDialog.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationCacheEntry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Strategy.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/QuietStart.h"
#include "qor/ui/manager/AboutDialog.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/HostControl.h"
#include "testsupport/TestEnvironment.h"

extern "C" {
// Declared by hand with C linkage to reach the exports by their plain names. Such names carry no
// parameter types, so the linker will not notice a signature here that differs from the
// definition.
int m_main();
int m_about();
int m_create_parallel();
int m_version(int version);
int m_notify(int message);
int hook_parameters();
int hook_tool();
int hook_geometry();
int hook_regenerate();
int is_multi_threadable();
int is_no_tool();
void hook_nci_left(void*, char* flag);
void hook_nci_right(void*, char* flag);
void update(void*, char* flag);
}

namespace control = mastercam::control;

namespace {

// A host with one C-hook operation made current, the add-in's preferences as
// a test wants them, and no work installed for any entry kind.
class HookEntryTest : public HostOperationTest {
protected:
    // The entries read and write the add-in's settings: in a folder of the test's own.
    qortest::TempFolder settings;

    // The settings are prepared before the base fixture starts, and opId is read only after the
    // base SetUp has run.
    void SetUp() override {
        qortest::prepareQuietStart();
        initializeSettings();
        HostOperationTest::SetUp();
        MasterCam::setCurrentOperation(static_cast<uint32_t>(opId));
        Options::options().setKeepModuleResident(false);
        Options::options().setAllowMultiThreading(false);
    }
    void TearDown() override {
        // Installed functions mostly capture locals of their test by reference, so one left in
        // place would refer to variables that are gone.
        for (HookEntry kind :
             {HookEntry::MainMenu, HookEntry::Parameters, HookEntry::ToolPage, HookEntry::GeometryPage}) {
            setHookWork(kind, {});
        }
        Options::options().setKeepModuleResident(true);
        HostOperationTest::TearDown();
    }
    // Gives the module handle stored in the lock property as decimal text; "0" means that nobody
    // holds the lock.
    static std::string lockHolder() {
        return std::to_string(MasterCam::getMainWindow()->GetProp(getModuleLockProperty().c_str()));
    }
};

}  // namespace

// Versions 2400 to 2499 come back unchanged and anything outside is answered with 2400, so 2399
// and 2500, just beyond either end, give the same result.
TEST(HookExportTest, ResultsByExport) {
    EXPECT_EQ(m_version(2450), 2450);
    EXPECT_EQ(m_version(2400), 2400);
    EXPECT_EQ(m_version(2499), 2499);
    EXPECT_EQ(m_version(2399), 2400);
    EXPECT_EQ(m_version(2500), 2400);
    EXPECT_EQ(is_no_tool(), 3);

    // The preference is read at each call, no restart needed; the first call
    // has run the settings start-up, which reads it from the settings.
    is_multi_threadable();
    Options::options().setAllowMultiThreading(false);
    // The answer is 3 while multi-threading is not allowed and 0 once it is.
    EXPECT_EQ(is_multi_threadable(), 3);
    Options::options().setAllowMultiThreading(true);
    EXPECT_EQ(is_multi_threadable(), 0);
    Options::options().setAllowMultiThreading(false);

    // The three exports have the same signature, which lets one list of function pointers cover
    // them.
    for (auto* flagExport : {&hook_nci_left, &hook_nci_right, &update}) {
        char flag = 0;
        flagExport(nullptr, &flag);
        EXPECT_EQ(flag, 1);
        flagExport(nullptr, nullptr);  // a null flag is left alone
    }
}

// The inner calls include hook_parameters, whose installed work is this same function; without the
// refusal it would call itself endlessly.
TEST_F(HookEntryTest, GatedCommandsDuringADispatcherRunAreRefused) {
    std::vector<int> answers;
    // Starts at -1 so that work that did not run cannot be mistaken for a depth of 0.
    int32_t depthInside = -1;
    setHookWork(HookEntry::Parameters, [&](uint32_t) {
        depthInside = Global::hookDepth;
        // A braced list is evaluated from left to right, so the answers stand in the order of the
        // calls.
        answers = {m_about(), m_create_parallel(), hook_tool(), hook_parameters(), m_main()};
        return true;
    });
    EXPECT_EQ(hook_parameters(), 0);
    EXPECT_EQ(depthInside, 1);
    // A refused command returns 3 and a refused hook or m_main returns 0, so the code alone does
    // not reveal a refused hook; the message does, once for each of the five calls.
    EXPECT_EQ(answers, (std::vector<int>{3, 3, 0, 0, 0}));
    const std::string refusal = "Lumaro for Mastercam: The C-hook is already running.";
    EXPECT_EQ(control::shownMessages(), std::vector<std::string>(5, refusal));
    EXPECT_EQ(Global::hookDepth, 0);
}

// Whatever the work throws, the hook must catch it, return 1 and show exactly one message, with
// the depth, lock, new-handler, editing mark and main window back as they were.
TEST_F(HookEntryTest, AThrowingParametersEntryIsReportedAndEverythingIsSetBack) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::string shown;
    };
    // Only the processor fault and the failed allocation get a text of their own. The others share
    // one general sentence, and the texts "not shown" must not reach the user.
    const Case cases[] = {
        {"processor fault",
         [] {
             // The record's fields reappear in the message: address 0x1000 is padded to sixteen
             // digits, and information[1], 0x10, becomes the invalid address.
             NativeFaultRecord record;
             record.code = 0xC0000005;
             record.address = 0x1000;
             record.informationCount = 2;
             record.information[1] = 0x10;
             throw makeNativeException(record);
         },
         "Exception: Access violation at address 0x0000000000001000 due to read access of invalid address "
         "0x0000000000000010."},
        {"out of memory", [] { throw std::bad_alloc(); },
         "Exception: Memory allocation exception: std::bad_alloc"},
        {"std exception", [] { throw std::runtime_error("not shown"); },
         "Exception: Unexpected exception occured."},
        {"other exception", [] { throw RuntimeException(u"not shown"); },
         "Exception: Unexpected exception occured."},
        {"anything", [] { throw 42; }, "Exception: Unexpected exception occured."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterCam::setCurrentOperation(static_cast<uint32_t>(opId));
        // Messages add up over the cases, so the count is taken before each run and must grow by
        // one.
        const size_t shownBefore = control::shownMessages().size();
        const std::new_handler before = std::get_new_handler();
        std::string lockDuringRun;
        bool editingDuringRun = false;
        setHookWork(HookEntry::Parameters, [&](uint32_t id) -> bool {
            lockDuringRun = lockHolder();
            editingDuringRun = isEditing(id);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
            // has to return a bool.
            EXPECT_NE(std::get_new_handler(), before);
            // The observations above must come first, as nothing after the throw runs; the return
            // merely satisfies the signature.
            c.fail();
            return true;
        });
        EXPECT_EQ(hook_parameters(), 1);
        EXPECT_EQ(control::shownMessages().size(), shownBefore + 1);
        EXPECT_EQ(control::shownMessages().back(), c.shown);
        // During the run the lock holds this module's own handle, and afterwards it must read "0"
        // again.
        EXPECT_EQ(lockDuringRun, std::to_string(reinterpret_cast<uintptr_t>(getThisModule())));
        EXPECT_TRUE(editingDuringRun);
        EXPECT_FALSE(isEditing(static_cast<uint32_t>(opId)));
        EXPECT_EQ(Global::hookDepth, 0);
        EXPECT_EQ(std::get_new_handler(), before);
        EXPECT_EQ(lockHolder(), "0");
        EXPECT_TRUE(MasterCam::getMainWindow()->IsWindowEnabled());
    }
}

TEST_F(HookEntryTest, AboutCommandRunsTheAboutDialogAndReportsItsFailures) {
    platform::ui::clearInteractionJournal();
    {
        // The inner block ends this script before the next one is created, so the two dialogs
        // cannot use each other's answers.
        platform::ui::InteractionScript script;
        script.answer(1, panels::AboutDialog::TEMPLATE_NAME);
        EXPECT_EQ(m_about(), 0);
        EXPECT_EQ(script.remaining(), 0u);
    }
    const std::vector<platform::ui::InteractionRecord> journal = platform::ui::interactionJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].name, panels::AboutDialog::TEMPLATE_NAME);
    EXPECT_EQ(journal[0].answer, 1);
    EXPECT_TRUE(control::shownMessages().empty());

    // A failure inside the dialog reaches the error reporter, not the host.
    {
        platform::ui::InteractionScript script;
        // Throws from within the running dialog. m_about still returns 0 as after a normal close,
        // so the failure shows in the message and not in the result.
        script.act([](const platform::ui::Interaction&) { throw RuntimeException(u"about failed"); },
                   panels::AboutDialog::TEMPLATE_NAME);
        EXPECT_EQ(m_about(), 0);
    }
    ASSERT_EQ(control::shownMessages().size(), 1u);
    EXPECT_NE(control::shownMessages()[0].find("about failed"), std::string::npos);
    EXPECT_NE(control::shownMessages()[0].find("Caught at: qor/entry/HookExports"), std::string::npos);
    EXPECT_EQ(Global::hookDepth, 0);
}

TEST_F(HookEntryTest, AnotherCopyHoldingTheLockIsNamed) {
    // The host's own library stands for the other copy of the add-in.
    ModuleHandle other = getModuleContaining(reinterpret_cast<const void*>(&mastercam::MessageBoxOk));
    ASSERT_NE(other, nullptr);
    // Puts a foreign handle into the lock property, as if another module had entered first.
    MasterCam::getMainWindow()->SetProp(getModuleLockProperty().c_str(), reinterpret_cast<uintptr_t>(other));
    bool ran = false;
    // The assignment both records the call and supplies the returned true; with the lock taken,
    // neither may happen.
    setHookWork(HookEntry::Parameters, [&](uint32_t) { return ran = true; });

    EXPECT_EQ(hook_parameters(), 1);
    EXPECT_FALSE(ran);
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{"Lumaro for Mastercam: The C-hook is already running from '" +
                                       toUTF8(getModulePath(other)) + "'."});
    // The other copy's lock stays where it is.
    EXPECT_EQ(lockHolder(), std::to_string(reinterpret_cast<uintptr_t>(other)));
    EXPECT_EQ(Global::hookDepth, 0);
}

TEST_F(HookEntryTest, AnOldHostIsRefusedBeforeTheLock) {
    // The first two numbers appear in the message as "8.5". The empty list of toolpath runs shows
    // that the regeneration stopped before any work.
    control::setVersion(8, 5, 0);
    EXPECT_EQ(hook_regenerate(), 1);
    EXPECT_TRUE(control::toolpathObjectRuns().empty());
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{
                  "Version conflict: The C-hook is not compatible with version 8.5 of Mastercam."});
}

// Covers two ways to a result of 1: work that returns false, and a stored set that cannot be
// loaded. Both calls together leave a single message.
TEST_F(HookEntryTest, HookResultsFollowTheEntrysWork) {
    // Kinds 3 to 5 load the operation's parameters first; an operation whose
    // stored set cannot be loaded (of another version, naming no strategy) is
    // refused with the version that set names.
    Parameters other(Strategy::PARALLEL, UNIT_MILLIMETERS);
    // The four numbers are joined with dots in the refusal, giving 21.0.3.31250.
    other.set(ParameterID::MAJOR, 21);
    other.set(ParameterID::MINOR, 0);
    other.set(ParameterID::MICRO, 3);
    other.set(ParameterID::BUILD, 31250);
    other.erase(ParameterID::STRATEGY);
    mastercam::Operation stored = operation();
    // The block goes into a local copy of the operation; the flush below carries it to the host,
    // where the hooks look for it.
    mastercam::saveMetaBlock(stored, writeParameterStream(other));
    ASSERT_TRUE(MasterCam::flush(stored));
    setHookWork(HookEntry::Parameters, [](uint32_t) { return false; });
    EXPECT_EQ(hook_parameters(), 1);
    EXPECT_EQ(hook_regenerate(), 1);
    EXPECT_TRUE(control::toolpathObjectRuns().empty());
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{"Error: invalid operation: The operation has been created by an "
                                       "incompatible version 21.0.3.31250."});
}

TEST_F(HookEntryTest, ANewOrAnotherPartEmptiesTheCaches) {
    struct Case {
        int message;
        bool emptied;
    };
    // The emptying messages 3 and 6 come first, so message 5 starts from empty caches and must
    // leave exactly the one entry stored in its own round.
    for (const Case c : {Case{3, true}, Case{6, true}, Case{5, false}}) {
        SCOPED_TRACE(c.message);
        m_notify(0);  // the context, as any entry makes it
        // Both caches are filled anew in every round, since the previous message may have emptied
        // them.
        PartFileCache::getInstance()->storeEntry(OperationCacheEntry(static_cast<uint32_t>(opId)));
        OperationCache::setParameters(static_cast<uint32_t>(opId),
                                      Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));

        EXPECT_EQ(m_notify(c.message), 0);
        EXPECT_EQ(PartFileCache::getInstance()->getEntryCount(), c.emptied ? 0u : 1u);
        // The host's operation stores no set: a dropped one is not found again.
        EXPECT_EQ(OperationCache::findParameters(static_cast<uint32_t>(opId)).isValid(), !c.emptied);
    }
}

// Without installed work the tool and geometry hooks open the operation's
// parameters dialog on their page; a dialog that wrote the operation leaves
// the host's current record as the table holds it.
TEST_F(HookEntryTest, ToolAndGeometryHooksOpenTheParametersDialogOnTheirPage) {
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.title = u"Parallel";
    ASSERT_TRUE(Parameters::exportToOperation(operation(), set, true));
    ASSERT_TRUE(MasterCam::flush(operation()));
    struct Case {
        const char* name;
        int (*hook)();
        const char16_t* page;
    };
    const Case cases[] = {{"tool", &hook_tool, u"tool"}, {"geometry", &hook_geometry, u"geometry"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hooks take no argument and work on the host's current operation, so it is set again
        // for each case.
        MasterCam::setCurrentOperation(static_cast<uint32_t>(opId));
        std::u16string opened;
        platform::ui::InteractionScript script;
        // Two steps for the same dialog: the first inspects and edits the open sheet, the second
        // closes it with OK.
        script.act(
            [&](const platform::ui::Interaction& shown) {
                // Exactly one dialog may be registered; the check also protects the use of begin()
                // in the next line.
                ASSERT_EQ(Global::operationDialogs.size(), 1u);
                ParametersPropertySheet& sheet = *Global::operationDialogs.begin()->second;
                opened = sheet.getActivePageKey();
                // A sheet opened from these hooks must have no Generate button.
                EXPECT_EQ(platform::ui::getDlgItem(shown.window, ParametersPropertySheet::GENERATE), nullptr);
                // Changes the title in the working set so that OK has something to write, which is
                // then read back from the host's current record.
                sheet.getWorkingSet().title = u"Renamed";
            },
            ParametersPropertySheet::INTERACTION_NAME);
        script.answer(ParametersPropertySheet::RESULT_OK, ParametersPropertySheet::INTERACTION_NAME);
        EXPECT_EQ(c.hook(), 0);
        EXPECT_EQ(opened, c.page);
        EXPECT_EQ(MasterCam::getCurrentOperationRecord().getName(), "Renamed");
    }
    EXPECT_TRUE(control::shownMessages().empty());
}
