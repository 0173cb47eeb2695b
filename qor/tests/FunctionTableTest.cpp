#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/FormatPrintf.h"
#include "qor/ApplicationContext.h"
#include "qor/entry/FunctionTable.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"

extern "C" void* get_function(const char* name);

using namespace functiontable;
namespace control = mastercam::control;

namespace {

constexpr const char* NAMES[] = {
    "get_product_name",
    "get_product_version",
    "get_function_status",
    "get_function",
    "get_product_uri",
    "release_string",
    "open",
    "close",
    "get_operation_info",
    "get_api_compatibility",
    "set_api_compatibility",
};

template <class Function>
Function lookUp(const char* name) {
    // The cast is unchecked: Function has to match the named function's signature, and a name the
    // table does not know gives a null pointer to call.
    return reinterpret_cast<Function>(get_function(name));
}

class FunctionTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The level is kept by the table and not by the fixture, so a test that raised it would
        // otherwise pass it on to the next. The host member is destroyed after TearDown, so the
        // operation table is reloaded while the host is still there.
        lookUp<SetApiCompatibility>("set_api_compatibility")(0);
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // An operation of the type, owned by the named C-hook library and storing
    // the set when one is given (damaged bytes when `damaged`).
    uint32_t addOperation(int16_t type, const std::string& owner, const Parameters* set,
                          bool damaged = false) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = type;
        mastercam::Operation(&record).setHookFileName(owner);
        std::vector<uint8_t> block = set != nullptr ? writeParameterStream(*set) : std::vector<uint8_t>{};
        // The damaged bytes replace whatever was in the block, so they are stored even when no set
        // is given.
        if (damaged) {
            block.assign(64, 0xEE);
        }
        if (!block.empty()) {
            mastercam::setMetaInformation(&record, block.data(), block.size());
        }
        const auto id = static_cast<uint32_t>(control::addOperation(record));
        // Begun after the addition, so that the session the table works on includes the new
        // operation.
        MasterCam::beginSession();
        return id;
    }

    // The operation's text through the table, or the status with the output untouched.
    std::pair<uint32_t, std::string> operationInfo(uint32_t id) {
        // Starting from null tells an output left alone from an empty text.
        char* text = nullptr;
        const uint32_t status = lookUp<GetOperationInfo>("get_operation_info")(id, &text);
        std::string copy = text != nullptr ? text : "<none>";
        if (text != nullptr) {
            // The copy is made before this, since the text may not be read once it is released.
            lookUp<ReleaseString>("release_string")(text);
        }
        return {status, copy};
    }

    control::HostScope host;
};

// The full comparisons below begin with it, so a change to any of these four lines counts as a
// change of the output.
const std::string HEADER =
    "# Parameters are unordered, parameters may be deprecated, and new parameters may be added.\n"
    "# The following lines define the significant operation parameters which cannot be derived from the NCI "
    "data or the tool info in the operation.\n"
    "# The parameters are specified as name value pairs separated by '='.\n"
    "# Always ignore all content after the first '#' on a line.\n";

}  // namespace

TEST_F(FunctionTableTest, NamesAreFoundExactlyAtEveryLevel) {
    const auto setLevel = lookUp<SetApiCompatibility>("set_api_compatibility");
    const auto getLevel = lookUp<GetApiCompatibility>("get_api_compatibility");
    const auto status = lookUp<GetFunctionStatus>("get_function_status");
    // Taken before any level is set; the loop expects the same address at all three levels, so a
    // caller may keep the pointer across a change of level.
    void* open = get_function("open");
    ASSERT_NE(open, nullptr);
    for (int32_t level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(setLevel(level), SUCCESS);
        EXPECT_EQ(getLevel(), level);
        for (const char* name : NAMES) {
            EXPECT_NE(get_function(name), nullptr) << name;
            EXPECT_EQ(status(name), 1) << name;
        }
        EXPECT_EQ(get_function("open"), open);
        // Wrong case, a missing last letter, a trailing space, an extra letter and an empty name:
        // the match covers the whole string.
        for (const char* other : {"Open", "ope", "open ", "opens", ""}) {
            EXPECT_EQ(get_function(other), nullptr) << other;
            EXPECT_EQ(status(other), 0) << other;
        }
        EXPECT_EQ(get_function(nullptr), nullptr);
        EXPECT_EQ(status(nullptr), 0);
    }
    // An unknown level is refused and changes nothing.
    EXPECT_EQ(setLevel(3), INVALID_ARGUMENT);
    EXPECT_EQ(setLevel(-1), INVALID_ARGUMENT);
    EXPECT_EQ(getLevel(), 2);
}

TEST_F(FunctionTableTest, ProductTextsAreHandedOutAndReleasedAlikeAtEveryLevel) {
    for (int32_t level : {0, 1, 2}) {
        SCOPED_TRACE(level);
        lookUp<SetApiCompatibility>("set_api_compatibility")(level);
        const auto release = lookUp<ReleaseString>("release_string");
        char* name = nullptr;
        ASSERT_EQ(lookUp<GetProductName>("get_product_name")(&name), SUCCESS);
        EXPECT_STREQ(name, "Lumaro for Mastercam");
        EXPECT_EQ(release(name), SUCCESS);
        char* uri = nullptr;
        ASSERT_EQ(lookUp<GetProductUri>("get_product_uri")(&uri), SUCCESS);
        EXPECT_STREQ(uri, "http://www.varno.example/namespace/qor");
        EXPECT_EQ(release(uri), SUCCESS);
        EXPECT_EQ(lookUp<GetProductName>("get_product_name")(nullptr), NO_OUTPUT);
        EXPECT_EQ(lookUp<GetProductUri>("get_product_uri")(nullptr), NO_OUTPUT);
        EXPECT_EQ(release(nullptr), INVALID_ARGUMENT);
    }
    const auto version = lookUp<GetProductVersion>("get_product_version");
    int32_t major = -1, minor = -1, micro = -1, build = -1;
    EXPECT_EQ(version(&major, &minor, &micro, &build), SUCCESS);
    // All four start at -1, so a number the call did not write would show up here.
    EXPECT_EQ(std::vector<int32_t>({major, minor, micro, build}), std::vector<int32_t>({24, 0, 0, 32854}));
    // Each output of the version is optional, unlike the outputs of the texts above.
    EXPECT_EQ(version(nullptr, nullptr, nullptr, nullptr), SUCCESS);
    EXPECT_EQ(lookUp<Close>("close")(), SUCCESS);
}

TEST_F(FunctionTableTest, OperationInformationOfPocketAndDrilling) {
    Parameters pocket(Strategy::POCKET, UNIT_MILLIMETERS);
    pocket.set<double>(ParameterID::TOLERANCE, 0.01);
    pocket.set<double>(ParameterID::HORIZONTAL_STOCK_TO_LEAVE, 0.5);
    pocket.set<double>(ParameterID::VERTICAL_STOCK_TO_LEAVE, 0.25);
    // The value of 0.25 stays in the set, but with the flag off the text has no axialStockToLeave
    // line.
    pocket.set<bool>(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED, false);
    pocket.set<double>(ParameterID::STEPDOWN, 2);
    pocket.set<double>(ParameterID::MINIMUM_STEPOVER, 1.5);
    pocket.set<double>(ParameterID::MAXIMUM_STEPOVER, 3);
    // Small enough to show the number format: the text has 1e-07, neither 0 nor a row of decimals.
    pocket.set<double>(ParameterID::LINKING_SAFE_DISTANCE, 1e-7);
    pocket.set<bool>(ParameterID::LINKING_ALLOW_RAPID_RETRACT_ENABLED, true);
    // The policy becomes a word in the text: 2 gives full, and 0, used for the drilling below,
    // gives shortest.
    pocket.set<int>(ParameterID::LINKING_RETRACTION_POLICY, 2);
    const uint32_t plain = addOperation(mastercam::OP_TYPE_CHOOK, "qor.dll", &pocket);
    // The first operation already holds its own stream, so changing the set now does not touch it.
    pocket.set<bool>(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED, true);
    pocket.set<int>(ParameterID::LINKING_RETRACTION_POLICY, 3);
    // This second library name is accepted as the add-in's own too, in contrast to other.dll in
    // the failure test.
    const uint32_t axial = addOperation(mastercam::OP_TYPE_CHOOK, "tarvix.dll", &pocket);

    Parameters drilling(Strategy::DRILLING, UNIT_MILLIMETERS);
    drilling.set<double>(ParameterID::TOLERANCE, 0.02);
    drilling.set<double>(ParameterID::HORIZONTAL_STOCK_TO_LEAVE, 0);
    drilling.set<bool>(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED, false);
    drilling.set<double>(ParameterID::LINKING_SAFE_DISTANCE, 5);
    drilling.set<bool>(ParameterID::LINKING_ALLOW_RAPID_RETRACT_ENABLED, false);
    drilling.set<int>(ParameterID::LINKING_RETRACTION_POLICY, 0);
    const uint32_t drill = addOperation(mastercam::OP_TYPE_CHOOK, "qor.dll", &drilling);

    const std::string id = std::to_string(plain);
    EXPECT_EQ(operationInfo(plain),
              std::make_pair(uint32_t{SUCCESS}, HEADER + "id=" + id +
                                                    "\nstrategy=pocket\ntolerance=0.01\n"
                                                    "stockToLeave=0.5\nmaximumStepdown=2\n"
                                                    "minimumStepover=1.5\nmaximumStepover=3\n"
                                                    "retractSafeDistance=1e-07\n"
                                                    "allowRapidRetract=true\n"
                                                    "retractMethod=full\n"));
    // The axial stock line follows the radial one; a retract method of 3 has no line.
    EXPECT_EQ(operationInfo(axial),
              std::make_pair(uint32_t{SUCCESS}, HEADER + "id=" + std::to_string(axial) +
                                                    "\nstrategy=pocket\ntolerance=0.01\nstockToLeave=0.5\n"
                                                    "axialStockToLeave=0.25\nmaximumStepdown=2\n"
                                                    "minimumStepover=1.5\nmaximumStepover=3\n"
                                                    "retractSafeDistance=1e-07\nallowRapidRetract=true\n"));
    // Drilling has no stepping lines.
    EXPECT_EQ(operationInfo(drill),
              std::make_pair(uint32_t{SUCCESS}, HEADER + "id=" + std::to_string(drill) +
                                                    "\nstrategy=drilling\ntolerance=0.02\nstockToLeave=0\n"
                                                    "retractSafeDistance=5\nallowRapidRetract=false\n"
                                                    "retractMethod=shortest\n"));
}

// The finishing strategies step over by their stepover; pencil, which holds a
// stepdown as well, names its stepover too.
TEST_F(FunctionTableTest, OperationInformationOfTheStepoverStrategies) {
    const struct {
        Strategy::Type strategy;
        const char* name;
    } strategies[] = {{Strategy::SCALLOP, "scallop"},
                      {Strategy::PENCIL, "pencil"},
                      {Strategy::PARALLEL, "parallel"},
                      {Strategy::RADIAL, "radial"},
                      {Strategy::SPIRAL, "spiral"}};
    for (const auto& s : strategies) {
        SCOPED_TRACE(s.name);
        Parameters set(s.strategy, UNIT_MILLIMETERS);
        set.set<double>(ParameterID::HORIZONTAL_STOCK_TO_LEAVE, 0.1);
        set.set<double>(ParameterID::STEPOVER, 0.75);
        const auto [status, text] = operationInfo(addOperation(mastercam::OP_TYPE_CHOOK, "qor.dll", &set));
        EXPECT_EQ(status, uint32_t{SUCCESS});
        // The newlines on both sides make this a match of the whole line.
        EXPECT_NE(text.find(std::string("\nstrategy=") + s.name + "\n"), std::string::npos) << text;
        // One search across neighbouring lines also proves that nothing stands between them: for
        // pencil, no maximumStepdown line appears there.
        EXPECT_NE(text.find("\nstockToLeave=0.1\nstepover=0.75\nretractSafeDistance="), std::string::npos)
            << text;
    }
}

// The 2D sets hold no tolerance: the text names the built-in one the
// regeneration takes, and the operation's strategy (it was refused before).
TEST_F(FunctionTableTest, OperationInformationOfA2DSetNamesTheBuiltInTolerance) {
    for (const Strategy::Type strategy :
         {Strategy::POCKET_2D, Strategy::CONTOUR_2D, Strategy::ADAPTIVE_CLEARING_2D}) {
        SCOPED_TRACE(static_cast<int>(strategy));
        Parameters set(strategy, UNIT_MILLIMETERS);
        // Makes sure the set has none, whatever the constructor put in.
        set.erase(ParameterID::TOLERANCE);
        // The expected value comes from the built-in table, so the test holds when that default
        // changes.
        const std::optional<Parameter> builtIn =
            findBuiltInParameter(ParameterID::TOLERANCE, strategy, UNIT_MILLIMETERS);
        ASSERT_TRUE(builtIn.has_value());
        const auto [status, text] = operationInfo(addOperation(mastercam::OP_TYPE_CHOOK, "qor.dll", &set));
        EXPECT_EQ(status, uint32_t{SUCCESS});
        EXPECT_NE(text.find(formatPrintf("\ntolerance=%g\n", builtIn->realValue)), std::string::npos) << text;
        EXPECT_NE(text.find("\nstrategy="), std::string::npos) << text;
    }
}

TEST_F(FunctionTableTest, OperationInformationFailuresLeaveTheOutputAlone) {
    Parameters contour(Strategy::CONTOUR, UNIT_MILLIMETERS);
    // An intact set under another library's name: the owner decides, so the status is OTHER_HOOK
    // and the set's text is not given.
    const uint32_t other = addOperation(mastercam::OP_TYPE_CHOOK, "other.dll", &contour);
    const uint32_t unreadable = addOperation(mastercam::OP_TYPE_CHOOK, "qor.dll", nullptr, true);
    // No owner and no stored block: this gives the same status as the damaged stream above.
    const uint32_t hostOwn = addOperation(1, "", nullptr);
    const uint32_t unknown = hostOwn + 100;
    // Messages are compared by count from here on, since the host's list may hold earlier ones.
    const size_t shown = control::shownMessages().size();
    struct Case {
        uint32_t id;
        uint32_t status;
    };
    for (const Case& c : {Case{other, OTHER_HOOK}, Case{unreadable, NOT_READABLE},
                          Case{hostOwn, NOT_READABLE}, Case{unknown, NO_SUCH_OPERATION}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(operationInfo(c.id), std::make_pair(c.status, std::string("<none>")));
    }
    // A query of another program shows nothing.
    EXPECT_EQ(control::shownMessages().size(), shown);
    // The same operation gives OTHER_HOOK with an output pointer, so the null output is noticed
    // before the owner is looked at.
    EXPECT_EQ(lookUp<GetOperationInfo>("get_operation_info")(other, nullptr), INVALID_ARGUMENT);
}

namespace {

// Kept outside the test because the callback is a plain function pointer and can carry no state of
// its own.
std::vector<std::string> executed;
bool openingDuringCall = false;

void recordExecution(const char* library) {
    executed.emplace_back(library);
    // The flag has to be sampled here, during the call: by the time open returns it is false
    // again.
    openingDuringCall = openingHook;
}

}  // namespace

// "open" has the host run the add-in's library by its stored name; the host
// program's "execute_dll" is found in the process's global scope.
TEST_F(FunctionTableTest, OpenRunsTheAddinThroughTheHost) {
    ApplicationContext::create();
    const auto open = lookUp<Open>("open");
    int first = 0;
    int second = 0;
    EXPECT_EQ(open(nullptr, &second), INVALID_ARGUMENT);
    EXPECT_EQ(open(&first, nullptr), INVALID_ARGUMENT);
    // Has to come before the dlopen below. Once the library is in the global scope, execute_dll is
    // found and this status can no longer be reached.
    EXPECT_EQ(open(&first, &second), NO_EXECUTE_DLL);

    // RTLD_GLOBAL is what puts the library's symbols where a process-wide lookup finds them; with
    // RTLD_LOCAL open would still answer NO_EXECUTE_DLL.
    void* hostProgram = dlopen(QOR_EXECUTE_DLL_FOLDER "/libexecutedll.so", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(hostProgram, nullptr) << dlerror();
    using SetCallback = void (*)(void (*)(const char*));
    reinterpret_cast<SetCallback>(dlsym(hostProgram, "set_execute_dll_callback"))(&recordExecution);
    control::setVersion(24, 0, 0);
    EXPECT_EQ(open(&first, &second), SUCCESS);
    EXPECT_EQ(executed, std::vector<std::string>{"qor.dll"});
    EXPECT_TRUE(openingDuringCall);
    EXPECT_FALSE(openingHook);
    control::setVersion(9, 0, 0);
    EXPECT_EQ(open(&first, &second), HOST_TOO_OLD);
    // The library ran a second time although the host is version 9: HOST_TOO_OLD does not mean
    // that nothing was executed.
    EXPECT_EQ(executed.size(), 2u);
    // Leaves the library without a pointer to the recorder, as it stays loaded after the test.
    reinterpret_cast<SetCallback>(dlsym(hostProgram, "set_execute_dll_callback"))(nullptr);
    ApplicationContext::destroy();
}
