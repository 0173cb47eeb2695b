#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/Module.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "platform/ui/core/InteractionScript.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/QuietStart.h"
#include "qor/tests/RecordingRun.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

struct ModuleCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

// The built add-in library loaded by its absolute path, as the host loads it:
// a second copy of the add-in beside the one linked into this program, over
// the same host library.
class HookModuleTest : public HostOperationTest {
protected:
    void SetUp() override {
        qortest::prepareQuietStart();
        initializeSettings();
        HostOperationTest::SetUp();
        MasterCam::setCurrentOperation(static_cast<uint32_t>(opId));
        module.reset(dlopen(QOR_HOOK_FILE, RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE(module, nullptr) << dlerror();
    }
    void TearDown() override {
        setHookWork(HookEntry::Parameters, {});
        Options::options().setKeepModuleResident(true);
        HostOperationTest::TearDown();
    }
    template <class Function>
    Function* entry(const char* name) {
        return reinterpret_cast<Function*>(dlsym(module.get(), name));
    }

    // The entries read and write the add-in's settings: in a folder of the test's own.
    qortest::TempFolder settings;
    std::unique_ptr<void, ModuleCloser> module;
};

}  // namespace

TEST_F(HookModuleTest, TheHostCallsTheEntriesByName) {
    auto* version = entry<int(int)>("m_version");
    auto* left = entry<void(void*, char*)>("hook_nci_left");
    auto* init = entry<int()>("hook_init");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(version(2450), 2450);
    char flag = 0;
    left(nullptr, &flag);
    EXPECT_EQ(flag, 1);
    // The module's message reaches the one host state this program shares.
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{
                  "Lumaro for Mastercam: This operation is currently being initialized by the user."});
    EXPECT_EQ(dlsym(module.get(), "dispatchHook"), nullptr);
}

// The host may ask before any other entry ran: the answer is the preferences'
// all the same, as the settings start-up reads them.
TEST_F(HookModuleTest, MultiThreadingIsAnsweredAlikeBeforeAndAfterTheFirstEntry) {
    auto* threadable = entry<int()>("is_multi_threadable");
    auto* notify = entry<int(int)>("m_notify");
    ASSERT_NE(threadable, nullptr);
    ASSERT_NE(notify, nullptr);
    const int first = threadable();
    EXPECT_EQ(notify(6), 0);
    EXPECT_EQ(threadable(), first);
}

TEST_F(HookModuleTest, ASecondCopyFindsTheLockOfTheFirst) {
    Options::options().setKeepModuleResident(false);
    auto* regenerate = entry<int()>("hook_regenerate");
    ASSERT_NE(regenerate, nullptr);
    int nested = -1;
    setHookWork(HookEntry::Parameters, [&](uint32_t) {
        nested = regenerate();
        return true;
    });
    EXPECT_EQ(dispatchHook(HookEntry::Parameters), true);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{"Lumaro for Mastercam: The C-hook is already running from '" +
                                       toUTF8(getModulePath(getThisModule())) + "'."});
}

TEST_F(HookModuleTest, TheReportExportWritesNothingForWhatIsNotItsOperation) {
    using WriteReports = int(uint32_t, const char*, const char*, char*, size_t);
    auto* write = entry<WriteReports>("write_operation_reports");
    ASSERT_NE(write, nullptr);
    const std::filesystem::path folder = settings / "pages";
    char error[256] = "untouched";
    EXPECT_EQ(write(static_cast<uint32_t>(opId), nullptr, "1-op", error, sizeof error), 1);
    EXPECT_STREQ(error, "no folder or name for the pages");
    // The fixture's operation is a C-hook operation of another library.
    EXPECT_EQ(write(static_cast<uint32_t>(opId), folder.c_str(), "1-op", error, sizeof error), 1);
    EXPECT_NE(std::string(error).find("Failed to write the report"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "1-op.html"));
    EXPECT_FALSE(std::filesystem::exists(folder / "1-op-statistics.html"));
    // A short buffer takes what fits, ended.
    char shortError[5] = "xxxx";
    EXPECT_EQ(write(static_cast<uint32_t>(opId), folder.c_str(), "1-op", shortError, sizeof shortError), 1);
    EXPECT_STREQ(shortError, "Fail");
}

namespace {

// The host with the built add-in installed in its C-hook folder under the
// name operations store, and two operations of the add-in: one that declares
// itself multi-threadable and one of an earlier version that does not.
class HostLoaderTest : public RecordingRunTest {
protected:
    void SetUp() override {
        RecordingRunTest::SetUp();
        qortest::prepareQuietStart();
        // The module reads the preferences at its first entry: the host runs
        // regenerations on its interface thread.
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\options",
                          RegistryKey::kWrite, RegistryKey::kDefaultView)
            .setInteger(u"allow multi threading", 0);
        const std::filesystem::path chooks = home / "Chooks";
        std::filesystem::create_directory(chooks);
        // A copy of its own, as the host's installation holds one: the loader
        // gets a fresh module even when this process has the built one loaded
        // already (another test's), with its settings read then.
        std::filesystem::copy_file(QOR_HOOK_FILE, chooks / toUTF8(HOOK_MODULE_FILE_NAME));
        setChookFolder(chooks.string() + "/");
        ASSERT_TRUE(control::installChook(HOOK_FILE_NAME, HOOK_MODULE_FILE_NAME));
        earlier = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
        nameEntryPoints(id, true);
        nameEntryPoints(earlier, false);
    }
    static void setChookFolder(const std::string& folder) {
        const std::u16string wide = fromUTF8(folder);
        auto& prefix = mastercam::globals().chook_prefix;
        std::fill(std::begin(prefix), std::end(prefix), u'\0');
        std::copy(wide.begin(), wide.end(), prefix);
    }
    // The module and entry points the add-in stores in its operations.
    static void nameEntryPoints(uint32_t of, bool multiThreadable) {
        mastercam::Operation operation(of);
        operation.setHookFileName(toUTF8(HOOK_FILE_NAME));
        for (int kind = 0; kind < 8; ++kind) {
            operation.setHookName(kind, mastercam::hookEntryPointName(kind));
        }
        if (!multiThreadable) {
            operation.setHookName(mastercam::HOOK_MULTI_THREADABLE, "");
        }
        ASSERT_TRUE(MasterCam::flush(operation));
    }

    qortest::TempFolder home;
    uint32_t earlier = 0;
};

}  // namespace

TEST_F(HostLoaderTest, TheLoaderRefusesWhatItCannotLoadSafely) {
    EXPECT_FALSE(control::installChook(u"other.dll", u"../qorhook.so"));
    EXPECT_FALSE(control::installChook(u"other.dll", u".."));
    EXPECT_EQ(control::callChook(u"other.dll", "m_main").error,
              "No C-hook module is installed for 'other.dll'.");
    EXPECT_EQ(control::callChook(HOOK_FILE_NAME, "dispatchHook").error,
              "The C-hook 'qor.dll' has no function 'dispatchHook'.");
    EXPECT_FALSE(control::callOperationHook(id, 8).called);
    EXPECT_FALSE(control::callOperationHook(0, 2).called);

    // A module is only ever loaded from an absolute C-hook folder.
    control::HostScope fresh;
    setChookFolder("Chooks/");
    ASSERT_TRUE(control::installChook(HOOK_FILE_NAME, HOOK_MODULE_FILE_NAME));
    const control::ChookCall relative = control::loadChook(HOOK_FILE_NAME);
    EXPECT_FALSE(relative.called);
    EXPECT_EQ(relative.error, "The C-hook folder 'Chooks/' is not an absolute path.");
}

// The host loads the add-in from its C-hook folder and calls every export by
// name on its interface thread; the regeneration entry hands the operation's
// regeneration over to the host. In a child process: the entries leave the
// module resident, and the other tests want it as loaded.
TEST_F(HostLoaderTest, TheHostCallsEveryExportAndTheRegenerationIsHandedOver) {
    const int outcome = qortest::runInChild(
        [&] {
            const std::u16string qor = HOOK_FILE_NAME;
            const control::ChookCall loaded = control::loadChook(qor);
            EXPECT_TRUE(loaded.called) << loaded.error;

            struct Export {
                const char* name;
                enum { PLAIN, NUMBER, FLAG } form;
                int argument;
                int answer;  // -1: the entry's work decides
            };
            const Export exports[] = {
                {"m_version", Export::NUMBER, 2450, 2450},
                {"m_notify", Export::NUMBER, 3, 0},
                {"m_notify", Export::NUMBER, 6, 0},
                {"hook_init", Export::PLAIN, 0, 0},
                {"is_multi_threadable", Export::PLAIN, 0, 3},
                {"is_no_tool", Export::PLAIN, 0, 3},
                {"hook_nci_left", Export::FLAG, 0, 1},
                {"hook_nci_right", Export::FLAG, 0, 1},
                {"update", Export::FLAG, 0, 1},
                {"hook_parameters", Export::PLAIN, 0, -1},
                {"hook_tool", Export::PLAIN, 0, 0},
                {"hook_geometry", Export::PLAIN, 0, 0},
                {"hook_regenerate", Export::PLAIN, 0, -1},
                {"m_about", Export::PLAIN, 0, 0},
                {"m_backplot", Export::PLAIN, 0, 0},
                {"m_verify", Export::PLAIN, 0, 0},
                {"m_main", Export::PLAIN, 0, 0},
                {"m_create_adaptive_clearing", Export::PLAIN, 0, 0},
                {"m_create_adaptive_clearing_2d", Export::PLAIN, 0, 0},
                {"m_create_contour", Export::PLAIN, 0, 0},
                {"m_create_contour_2d", Export::PLAIN, 0, 0},
                {"m_create_drilling", Export::PLAIN, 0, 0},
                {"m_create_horizontal_clearing", Export::PLAIN, 0, 0},
                {"m_create_morph", Export::PLAIN, 0, 0},
                {"m_create_parallel", Export::PLAIN, 0, 0},
                {"m_create_parallel_roughing", Export::PLAIN, 0, 0},
                {"m_create_pencil", Export::PLAIN, 0, 0},
                {"m_create_pocket", Export::PLAIN, 0, 0},
                {"m_create_pocket_2d", Export::PLAIN, 0, 0},
                {"m_create_radial", Export::PLAIN, 0, 0},
                {"m_create_scallop", Export::PLAIN, 0, 0},
                {"m_create_spiral", Export::PLAIN, 0, 0},
                {"m_create_swarf", Export::PLAIN, 0, 0},
                {"m_import_parameters", Export::PLAIN, 0, 0},
            };
            for (const Export& e : exports) {
                SCOPED_TRACE(e.name);
                const control::ChookCall call = e.form == Export::NUMBER
                                                    ? control::callChook(qor, e.name, e.argument)
                                                : e.form == Export::FLAG ? control::callChookFlag(qor, e.name)
                                                                         : control::callChook(qor, e.name);
                EXPECT_TRUE(call.called) << call.error;
                if (e.answer >= 0) {
                    EXPECT_EQ(call.answer, e.answer);
                }
            }
            const std::vector<std::string> shown = control::shownMessages();
            EXPECT_NE(
                std::find(shown.begin(), shown.end(),
                          "Lumaro for Mastercam: This operation is currently being initialized by the user."),
                shown.end());

            // The operation's own regeneration hook, as the host calls it: the
            // host takes the toolpath object and runs it on its interface
            // thread, then, multi-threaded, on a worker of its own.
            const size_t runsBefore = control::toolpathObjectRuns().size();
            EXPECT_EQ(
                control::callOperationHook(static_cast<int32_t>(id), mastercam::HOOK_MULTI_THREADABLE).answer,
                3);
            EXPECT_EQ(control::callOperationHook(static_cast<int32_t>(id), mastercam::HOOK_REGENERATE).answer,
                      0);
            control::setMultiThreadedToolpaths(true);
            EXPECT_EQ(
                control::callOperationHook(static_cast<int32_t>(earlier), mastercam::HOOK_REGENERATE).answer,
                0);
            control::waitToolpathObjects();
            const std::vector<control::ToolpathObjectRun> runs = control::toolpathObjectRuns();
            EXPECT_EQ(runs.size(), runsBefore + 2);
            if (runs.size() == runsBefore + 2) {
                EXPECT_EQ(runs[runsBefore].id, static_cast<int32_t>(id));
                EXPECT_FALSE(runs[runsBefore].multiThreaded);
                EXPECT_EQ(runs[runsBefore + 1].id, static_cast<int32_t>(earlier));
                EXPECT_TRUE(runs[runsBefore + 1].multiThreaded);
                EXPECT_TRUE(runs[runsBefore + 1].processAnswer);
                EXPECT_TRUE(runs[runsBefore + 1].completed);
            }

            // A refused submission: the entry fails and the user sees what the
            // run reported so far, here nothing.
            control::injectFault("SubmitToolPathObjectForProcessing");
            EXPECT_EQ(
                control::callOperationHook(static_cast<int32_t>(earlier), mastercam::HOOK_REGENERATE).answer,
                1);
            EXPECT_EQ(control::shownMessages().back(), "Lumaro for Mastercam: ");
            EXPECT_EQ(control::toolpathObjectRuns().size(), runsBefore + 2);

            std::fflush(stdout);
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        std::chrono::seconds(120));
    EXPECT_EQ(outcome, 0);
}

// A creation command answered "OK and generate" on the host's interface
// thread: the module keeps the operation and asks for its toolpath, and the
// host runs that request once through the operation's regeneration hook after
// the command returned. In a child process, as above.
TEST_F(HostLoaderTest, ACreatedOperationAskedToGenerateIsRegeneratedOnce) {
    const int outcome = qortest::runInChild(
        [&] {
            control::setMachineGroup(control::makeMachineGroup(1, 7));
            std::unique_ptr<platform::ui::InteractionScript> script;
            control::runOnInterfaceThread([&] {
                script = std::make_unique<platform::ui::InteractionScript>();
                script->answer(ParametersPropertySheet::RESULT_GENERATE,
                               ParametersPropertySheet::INTERACTION_NAME);
            });
            const std::vector<uint32_t> before = MasterCam::getOperationIds();
            const size_t runsBefore = control::toolpathObjectRuns().size();

            const control::ChookCall call = control::callChook(HOOK_FILE_NAME, "m_create_parallel");
            EXPECT_TRUE(call.called) << call.error;
            EXPECT_EQ(call.answer, 0);
            control::runOnInterfaceThread([&] {
                EXPECT_EQ(script->remaining(), 0u);
                script.reset();
            });

            MasterCam::reloadOperations();
            std::vector<uint32_t> made = MasterCam::getOperationIds();
            std::erase_if(made, [&](uint32_t one) {
                return std::find(before.begin(), before.end(), one) != before.end();
            });
            EXPECT_EQ(made.size(), 1u);
            const int32_t created = made.empty() ? 0 : static_cast<int32_t>(made[0]);
            EXPECT_EQ(control::regenerationRequests(), std::vector<int32_t>{created});
            const std::vector<control::ToolpathObjectRun> runs = control::toolpathObjectRuns();
            EXPECT_EQ(runs.size(), runsBefore + 1);
            if (runs.size() == runsBefore + 1) {
                EXPECT_EQ(runs.back().id, created);
            }
            std::fflush(stdout);
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        std::chrono::seconds(120));
    EXPECT_EQ(outcome, 0);
}
