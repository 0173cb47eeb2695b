#include "standins/mastercam/qorhost/DesktopRequests.h"

#include <mutex>
#include <utility>

#include "base/CodePage.h"
#include "platform/os/Desktop.h"
#include "platform/ui/controls/BrowserControl.h"

namespace qorhost {

namespace {

// The desktop's opener: what it is handed is a document, folder or address.
const char* const kOpener = "xdg-open";

}  // namespace

struct DesktopRequests::State {
    std::mutex lock;
    std::vector<std::string> lines;
};

DesktopRequests::DesktopRequests() : state_(std::make_shared<State>()) {
    // The launcher may run on any of the add-in's threads, and a call that
    // copied it may still run after this object is gone: it holds the state.
    platform::setLauncher([state = state_](const std::vector<std::string>& arguments, const std::string&) {
        std::lock_guard guard(state->lock);
        state->lines.push_back(describe(arguments));
        // A document is handed to the user as a printed line; a program is
        // never started for the add-in in a batch job.
        return arguments.size() == 2 && arguments[0] == kOpener;
    });
    platform::ui::setBrowserNavigationObserver([state = state_](std::u16string_view url) {
        std::lock_guard guard(state->lock);
        state->lines.push_back("qorhost: the add-in shows " + toUTF8(url) + " in its browser window");
    });
}

DesktopRequests::~DesktopRequests() {
    platform::ui::setBrowserNavigationObserver(nullptr);
    platform::setLauncher(nullptr);
}

std::vector<std::string> DesktopRequests::take() {
    std::lock_guard guard(state_->lock);
    return std::exchange(state_->lines, {});
}

std::string DesktopRequests::describe(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && arguments[0] == kOpener) {
        return "qorhost: the add-in asks to open " + arguments[1];
    }
    std::string line = "qorhost: the add-in asks to start";
    for (const std::string& argument : arguments) {
        line += " " + argument;
    }
    return line + " (not started)";
}

}  // namespace qorhost
