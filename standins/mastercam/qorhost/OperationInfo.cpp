/*
 * Asks the loaded add-in about one operation and turns the answer into a strategy name for
 * display. operationStrategy finds the add-in's functions through its export, fetches the
 * information text on the interface thread and gives the text back to the add-in. strategyKey then
 * picks the strategy out of the "name = value" lines, and strategyTitle swaps the key for
 * friendlier words where it has some.
 */
#include "standins/mastercam/qorhost/OperationInfo.h"

#include <dlfcn.h>

#include <sstream>
#include <string_view>

#include "standins/mastercam/ChookControl.h"

namespace qorhost {

namespace {

// The add-in's function table: its export "get_function" finds a function by
// name; texts it hands out go back through "release_string".
using GetFunction = void* (*)(const char* name);
using GetOperationInfo = uint32_t (*)(uint32_t operation, char** text);
using ReleaseString = uint32_t (*)(char* text);
constexpr uint32_t kInfoSucceeded = 0;

// The result is a view into the argument, so it must not outlive that text. The carriage return is
// trimmed too, for lines that end in CR LF.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The add-in's strategy keys whose words differ from the key.
struct Title {
    const char* key;
    const char* title;
};
// A key not listed here is shown as it stands.
const Title kTitles[] = {
    {"adaptive", "adaptive clearing"},  {"adaptive2d", "2D adaptive clearing"},
    {"contour2d", "2D contour"},        {"horizontal", "horizontal clearing"},
    {"parallel", "parallel finishing"}, {"parallel-roughing", "parallel roughing"},
    {"pocket2d", "2D pocket"},
};

}  // namespace

// The first strategy line wins, and "strategy = pocket2d # roughing" gives "pocket2d". An empty
// value and a missing line both give an empty string.
std::string strategyKey(const std::string& information) {
    std::istringstream lines(information);
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view content(line);
        // Without a '#', find answers npos and substr keeps the whole line.
        content = content.substr(0, content.find('#'));
        const size_t equals = content.find('=');
        if (equals != std::string_view::npos && trimmed(content.substr(0, equals)) == "strategy") {
            return std::string(trimmed(content.substr(equals + 1)));
        }
    }
    return std::string();
}

std::string strategyTitle(const std::string& key) {
    for (const Title& title : kTitles) {
        if (key == title.key) {
            return title.title;
        }
    }
    return key;
}

// The error text must be empty on entry: it is tested below to tell failure, so old text in it
// would discard a good answer.
std::string operationStrategy(const std::string& module, int32_t operation, std::string& error) {
    // The add-in is loaded already: this only finds it.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        error = "the add-in is not loaded";
        return std::string();
    }
    auto* getFunction = reinterpret_cast<GetFunction>(dlsym(handle, "get_function"));
    auto getInfo = getFunction != nullptr
                       ? reinterpret_cast<GetOperationInfo>(getFunction("get_operation_info"))
                       : nullptr;
    auto release =
        getFunction != nullptr ? reinterpret_cast<ReleaseString>(getFunction("release_string")) : nullptr;
    std::string information;
    uint32_t status = kInfoSucceeded;
    if (getInfo == nullptr || release == nullptr) {
        error = "the add-in offers no operation information";
    } else {
        // The lambda writes to locals by reference, and they are read right after, so the call has
        // to finish before it returns.
        mastercam::control::runOnInterfaceThread([&] {
            char* text = nullptr;
            status = getInfo(static_cast<uint32_t>(operation), &text);
            // The text is copied before its release, and released even when the status tells of a
            // failure.
            if (text != nullptr) {
                information = text;
                release(text);
            }
        });
        if (status != kInfoSucceeded) {
            error =
                "the add-in gives no information on the operation (status " + std::to_string(status) + ")";
        }
    }
    // Finding the module with dlopen also took a reference to it; this gives that one back on
    // success and failure alike.
    dlclose(handle);
    if (!error.empty()) {
        return std::string();
    }
    const std::string key = strategyKey(information);
    if (key.empty()) {
        error = "the add-in names no strategy of the operation";
    }
    return strategyTitle(key);
}

}  // namespace qorhost
