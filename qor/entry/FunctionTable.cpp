/*
 * Lets another program look up the add-in's functions by name and call them through plain
 * pointers. A lookup walks one static table that ends in a null row, and the table holds the
 * lookup function too, so a pointer to get_function leads to all the rest. Texts are written
 * through an output pointer beside a status code, and the caller gives them back through
 * release_string. The longest path is the operation query, which loads an operation's parameters,
 * fills gaps with built-in values and writes them out as name=value lines.
 */
#include "qor/entry/FunctionTable.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "base/FormatPrintf.h"
#include "base/Module.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/entry/FailureReporting.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/Strategy.h"

namespace functiontable {

namespace {

// The level another program selected; 0 until it chooses.
int32_t compatibilityLevel = 0;

// Must be called from a catch block, as it reports the exception being handled. A failure of the
// reporting itself is swallowed, because the caller is another program and nothing may be thrown
// into it.
void reportFailure(uint32_t line) {
    try {
        reportCurrentException(CatchLocation{u"qor/entry/FunctionTable", line});
    } catch (...) {
    }
}

// Every text handed out is allocated here and freed by release_string, at
// every level alike.
uint32_t handOut(const std::string& text, char** out) {
    // malloc pairs with the free in releaseString; the calling program may use another runtime,
    // whose free does not know this heap. The extra byte is for the terminator, so "contour" takes
    // 8 bytes. On failure the output pointer is left untouched.
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) {
        return OUT_OF_MEMORY;
    }
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    *out = copy;
    return SUCCESS;
}

uint32_t getProductName(char** name) {
    if (name == nullptr) {
        return NO_OUTPUT;
    }
    return handOut(toNarrow(Product::getTitle()), name);
}

// Each output is optional: a null pointer skips that number, and the call succeeds even when all
// four are null.
uint32_t getProductVersion(int32_t* major, int32_t* minor, int32_t* micro, int32_t* build) {
    auto put = [](int32_t* target, uint32_t value) {
        if (target != nullptr) {
            *target = static_cast<int32_t>(value);
        }
    };
    put(major, Product::getVersionMajor());
    put(minor, Product::getVersionMinor());
    put(micro, Product::getVersionMicro());
    put(build, Product::getVersionBuild());
    return SUCCESS;
}

// Declared ahead because the table below takes its address, while its definition needs findRow,
// which in turn walks the table.
int32_t getFunctionStatus(const char* name);

void* getFunctionEntry(const char* name) { return getFunction(name); }

uint32_t getProductUri(char** uri) {
    if (uri == nullptr) {
        return NO_OUTPUT;
    }
    return handOut(toNarrow(Product::getNamespaceUri(u"qor")), uri);
}

// Takes only a text that handOut produced, and each one once, since it goes straight to free. Null
// is answered with INVALID_ARGUMENT.
uint32_t releaseString(char* text) {
    if (text == nullptr) {
        return INVALID_ARGUMENT;
    }
    std::free(text);
    return SUCCESS;
}

uint32_t open(void* first, void* second) {
    if (first == nullptr || second == nullptr) {
        return INVALID_ARGUMENT;
    }
    using ExecuteDll = int (*)(const char* libraryName);
    // The function is looked up in the running program at run time, so open works only inside a
    // host that exports it; elsewhere the answer is NO_EXECUTE_DLL.
    auto executeDll = reinterpret_cast<ExecuteDll>(getProcAddressInMain("execute_dll"));
    if (executeDll == nullptr) {
        return NO_EXECUTE_DLL;
    }
    // The host runs the library's main-menu entry, which must open no menu now.
    const std::string library = toNarrow(HOOK_FILE_NAME);
    // Nothing thrown may reach the calling program: a failure is shown as the
    // entries show theirs and answered as a refused call.
    try {
        // The flag is up only during the host's call and is lowered on the exception path too.
        // Left up, it would still be set when the host next runs that entry.
        openingHook = true;
        executeDll(library.c_str());
        openingHook = false;
        // Running the library may already have created the context, and a repeated open finds it
        // in place, so the setup is done only when there is none.
        if (ApplicationContext::getInstance() == nullptr) {
            MasterCam::initialize();
            ApplicationContext::initialize();
        }
        // Major version 9 gives HOST_TOO_OLD and 10 gives SUCCESS. The version is asked for only
        // after the setup above.
        return MasterCam::getMajorVersion() <= 9 ? HOST_TOO_OLD : SUCCESS;
    } catch (...) {
        openingHook = false;
        reportFailure(static_cast<uint32_t>(__LINE__));
    }
    return INVALID_ARGUMENT;
}

uint32_t close() { return SUCCESS; }

uint32_t getOperationInfo(uint32_t operationId, char** text) {
    if (text == nullptr) {
        return INVALID_ARGUMENT;
    }
    std::string info;
    // Starting from NOT_READABLE makes that the answer when an exception ends the build before it
    // returns a status.
    uint32_t status = NOT_READABLE;
    try {
        status = buildOperationInfo(operationId, info);
    } catch (const std::out_of_range&) {
        // A set without an entry the text names is not readable; a query of
        // another program shows nothing.
        status = NOT_READABLE;
    } catch (...) {
        reportFailure(static_cast<uint32_t>(__LINE__));
    }
    if (status != SUCCESS) {
        return status;
    }
    if (handOut(info, text) != SUCCESS) {
        return OUT_OF_MEMORY;
    }
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "return QOR_SUCCESS\n");
    return SUCCESS;
}

int32_t getApiCompatibility() { return compatibilityLevel; }

uint32_t setApiCompatibility(int32_t level) {
    // Levels 0, 1 and 2 are accepted, and 0 puts back the state before any choice. A refused level
    // leaves the current one in force.
    if (level < 0 || level > 2) {
        return INVALID_ARGUMENT;
    }
    compatibilityLevel = level;
    return SUCCESS;
}

// One entry of the table. The pointer has lost its type, so a caller must cast it back to the
// exact signature; changing a listed function's parameters breaks callers without any compile
// error.
struct Row {
    void* function;
    int32_t status;
    const char* name;
};

template <class Function>
void* address(Function function) {
    return reinterpret_cast<void*>(function);
}

// Every compatibility level offers the same functions: every text is
// allocated the one way, so the levels need no lists of their own.
const Row functions[] = {
    {address(&getProductName), 1, "get_product_name"},
    {address(&getProductVersion), 1, "get_product_version"},
    {address(&getFunctionStatus), 1, "get_function_status"},
    {address(&getFunctionEntry), 1, "get_function"},
    {address(&getProductUri), 1, "get_product_uri"},
    {address(&releaseString), 1, "release_string"},
    {address(&open), 1, "open"},
    {address(&close), 1, "close"},
    {address(&getOperationInfo), 1, "get_operation_info"},
    {address(&getApiCompatibility), 1, "get_api_compatibility"},
    {address(&setApiCompatibility), 1, "set_api_compatibility"},
    {nullptr, 0, nullptr},
};

const Row* findRow(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const std::string_view wanted(name);
    // Names are compared whole and with case, so "Open" does not find "open". The null function is
    // tested first, which keeps the last row's null name out of the comparison.
    for (const Row* row = functions; row->function != nullptr; ++row) {
        if (wanted == row->name) {
            return row;
        }
    }
    return nullptr;
}

int32_t getFunctionStatus(const char* name) {
    const Row* row = findRow(name);
    return row != nullptr ? row->status : 0;
}

// The names go into the text that other programs read. A strategy without a name here gives null,
// and its strategy line is left out.
const char* strategyName(int32_t strategy) {
    switch (strategy) {
        case Strategy::CONTOUR:
            return "contour";
        case Strategy::POCKET:
            return "pocket";
        case Strategy::HORIZONTAL_CLEARING:
            return "horizontal";
        case Strategy::SCALLOP:
            return "scallop";
        case Strategy::PENCIL:
            return "pencil";
        case Strategy::PARALLEL:
            return "parallel";
        case Strategy::RADIAL:
            return "radial";
        case Strategy::SPIRAL:
            return "spiral";
        case Strategy::ADAPTIVE_CLEARING:
            return "adaptive";
        case Strategy::ADAPTIVE_CLEARING_2D:
            return "adaptive2d";
        case Strategy::CONTOUR_2D:
            return "contour2d";
        case Strategy::POCKET_2D:
            return "pocket2d";
        case Strategy::SWARF:
            return "swarf";
        case Strategy::FACING:
            return "facing";
        case Strategy::PROJECT:
            return "project";
        case Strategy::HYBRID:
            return "hybrid";
        case Strategy::DRILLING:
            return "drilling";
        case Strategy::PARALLEL_ROUGHING:
            return "parallel-roughing";
        case Strategy::MORPH:
            return "morph";
        default:
            return nullptr;
    }
}

const char* retractMethodName(int32_t method) {
    switch (method) {
        case 0:
            return "shortest";
        case 1:
            return "minimum";
        case 2:
            return "full";
        default:
            return nullptr;
    }
}

// The lines of the text: "name=value" with reals as "%g", booleans as
// "true"/"false" and integers in decimal, each ended by a line feed.
class InfoText {
public:
    explicit InfoText(const ParameterContainer& set) : set_(set) {}
    void line(const char* text) {
        text_ += text;
        text_ += '\n';
    }
    void value(const char* name, const std::string& value) {
        text_ += std::string(name) + "=" + value + "\n";
    }
    // "%g" keeps six significant digits and drops trailing zeros: 2.50 is written as 2.5 and
    // 0.1234567 as 0.123457.
    void real(const char* name, ParameterID id) { value(name, formatPrintf("%g", set_.get<double>(id))); }
    void boolean(const char* name, ParameterID id) { value(name, set_.get<bool>(id) ? "true" : "false"); }
    // Moves the text out, so it is called once, after the last line.
    std::string take() { return std::move(text_); }

private:
    const ParameterContainer& set_;
    std::string text_;
};

}  // namespace

void* getFunction(const char* name) {
    const Row* row = findRow(name);
    return row != nullptr ? row->function : nullptr;
}

// The operation has to exist, belong to a hook and belong to this add-in before its parameters are
// loaded. The caller's text is assigned at the very end, so a refusal or an exception leaves it
// unchanged.
uint32_t buildOperationInfo(uint32_t operationId, std::string& text) {
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "unsigned int get_operation_info(\n");
    const mastercam::Operation operation(operationId);
    if (operation.isEmpty()) {
        return NO_SUCH_OPERATION;
    }
    if (!operation.isHookOperation()) {
        return NOT_READABLE;
    }
    // Operations of the maker's earlier adaptive-clearing add-in count as the add-in's own.
    const std::string owner = operation.getHookFileName();
    if (owner != toNarrow(HOOK_FILE_NAME) && owner != "tarvix.dll") {
        return OTHER_HOOK;
    }
    Parameters parameters;
    traceLog(TRACE_OPERATIONS, "importFromOperation - %d\n", static_cast<int32_t>(operationId));
    std::vector<std::u16string> warnings;
    if (!Parameters::loadFromOperation(operationId, parameters, warnings)) {
        return NOT_READABLE;
    }
    // An entry the text names that the set lacks (the 2D strategies hold no
    // tolerance) is the built-in value the regeneration takes in its place.
    const auto strategyOfSet = parameters.get<Strategy::Type>(ParameterID::STRATEGY);
    // Strategy and unit choose the built-in value, so both are read before the gaps are filled.
    const auto unit = parameters.get<Unit>(ParameterID::UNIT);
    // The list names every parameter the lines below read, apart from the strategy. A new line
    // needs its parameter added here, or a set without that entry makes the whole query answer
    // NOT_READABLE.
    for (const ParameterID id :
         {ParameterID::TOLERANCE, ParameterID::HORIZONTAL_STOCK_TO_LEAVE,
          ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED, ParameterID::VERTICAL_STOCK_TO_LEAVE,
          ParameterID::STEPDOWN, ParameterID::MINIMUM_STEPOVER, ParameterID::MAXIMUM_STEPOVER,
          ParameterID::NUMBER_OF_STEPDOWNS, ParameterID::STEPOVER, ParameterID::MAXIMUM_STEPDOWN,
          ParameterID::LINKING_SAFE_DISTANCE, ParameterID::LINKING_ALLOW_RAPID_RETRACT_ENABLED,
          ParameterID::LINKING_RETRACTION_POLICY}) {
        if (!parameters.contains(id)) {
            if (const std::optional<Parameter> builtIn = findBuiltInParameter(id, strategyOfSet, unit)) {
                parameters.replace(id, *builtIn);
            }
        }
    }
    const ParameterContainer& set = parameters;
    InfoText info(set);
    info.line("# Parameters are unordered, parameters may be deprecated, and new parameters may be added.");
    info.line(
        "# The following lines define the significant operation parameters which cannot be derived from the "
        "NCI "
        "data or the tool info in the operation.");
    info.line("# The parameters are specified as name value pairs separated by '='.");
    info.line("# Always ignore all content after the first '#' on a line.");
    info.value("id", std::to_string(operationId));
    const int32_t strategy = set.getInteger(ParameterID::STRATEGY);
    if (const char* name = strategyName(strategy)) {
        info.value("strategy", name);
    }
    info.real("tolerance", ParameterID::TOLERANCE);
    info.real("stockToLeave", ParameterID::HORIZONTAL_STOCK_TO_LEAVE);
    if (set.get<bool>(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED)) {
        info.real("axialStockToLeave", ParameterID::VERTICAL_STOCK_TO_LEAVE);
    }
    // Strategies without a case, such as drilling, get only the common lines before and after. The
    // name maximumStepdown draws on two parameters: STEPDOWN for contour, pocket and horizontal
    // clearing, MAXIMUM_STEPDOWN for adaptive clearing.
    switch (strategy) {
        case Strategy::CONTOUR:
            info.real("maximumStepdown", ParameterID::STEPDOWN);
            break;
        case Strategy::POCKET:
            info.real("maximumStepdown", ParameterID::STEPDOWN);
            info.real("minimumStepover", ParameterID::MINIMUM_STEPOVER);
            info.real("maximumStepover", ParameterID::MAXIMUM_STEPOVER);
            break;
        case Strategy::HORIZONTAL_CLEARING:
            // A count of 0 leaves the stepdown line out; 1 or more writes it.
            if (set.getInteger(ParameterID::NUMBER_OF_STEPDOWNS) > 0) {
                info.real("maximumStepdown", ParameterID::STEPDOWN);
            }
            info.real("minimumStepover", ParameterID::MINIMUM_STEPOVER);
            info.real("maximumStepover", ParameterID::MAXIMUM_STEPOVER);
            break;
        case Strategy::SCALLOP:
        case Strategy::PENCIL:
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
            // Their stepover: scallop, parallel, radial and spiral hold no stepdown.
            info.real("stepover", ParameterID::STEPOVER);
            break;
        case Strategy::ADAPTIVE_CLEARING:
            info.real("maximumStepdown", ParameterID::MAXIMUM_STEPDOWN);
            break;
        default:
            break;
    }
    info.real("retractSafeDistance", ParameterID::LINKING_SAFE_DISTANCE);
    info.boolean("allowRapidRetract", ParameterID::LINKING_ALLOW_RAPID_RETRACT_ENABLED);
    // Policies 0, 1 and 2 give shortest, minimum and full; any other value leaves the line out.
    if (const char* method = retractMethodName(set.getInteger(ParameterID::LINKING_RETRACTION_POLICY))) {
        info.value("retractMethod", method);
    }
    text = info.take();
    return SUCCESS;
}

}  // namespace functiontable
