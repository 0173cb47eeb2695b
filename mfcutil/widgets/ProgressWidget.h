#pragma once
// The progress bar (range 0 to 100) and the nested message loops that keep a
// window answering while long work runs on the user-interface thread. Any
// handler of the program may run inside those loops, the closing of the
// caller's own dialog included.

#include <cstdint>
#include <functional>

#include "platform/ui/controls/ControlObjects.h"

namespace mfcutil::widgets {

class ProgressWidget : public platform::ui::CProgressCtrl {
public:
    // done / total as a percentage; 100 once done reaches total.
    void setProgress(uint32_t done, uint32_t total);
    void setFraction(double fraction);
};

// Runs the messages waiting for the window; always false.
bool pumpWindowMessages(platform::ui::WindowHandle window);
// Runs the thread's messages until the condition answers that the wait is
// over or the loop is asked to end; at once without a condition or a thread object.
using PumpCondition = std::function<bool()>;
void pumpMessagesUntil(const PumpCondition* done);

}  // namespace mfcutil::widgets
