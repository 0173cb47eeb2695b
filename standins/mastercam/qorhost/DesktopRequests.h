#pragma once
// What the add-in asks the desktop to open or start while the host program
// runs, and the pages its browser window is sent to: a batch job opens no
// browser or program on the user's desktop and shows no window, it keeps
// each request as a line for the terminal instead.

#include <memory>
#include <string>
#include <vector>

namespace qorhost {

class DesktopRequests {
public:
    // Takes the process's launcher and the browser windows' observer over for its life.
    DesktopRequests();
    ~DesktopRequests();
    DesktopRequests(const DesktopRequests&) = delete;
    DesktopRequests& operator=(const DesktopRequests&) = delete;

    // The requests made since the last call, each as a line to print.
    std::vector<std::string> take();

    // The line for one request (the program and its arguments, argv[0] first).
    static std::string describe(const std::vector<std::string>& arguments);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace qorhost
