/*
 * Sets a progress bar from a count or a fraction, and runs nested message loops during long work.
 * Both loops peek without removing a message and leave fetching and dispatching to PumpMessage.
 */
#include "mfcutil/widgets/ProgressWidget.h"

#include <algorithm>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WinThread.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

// Clamped before the cast, which drops decimals: 1 of 3 gives 33.
int32_t percent(double fraction) { return static_cast<int32_t>(std::clamp(fraction * 100.0, 0.0, 100.0)); }

}  // namespace

void ProgressWidget::setProgress(uint32_t done, uint32_t total) {
    // With a total of 0 the comparison fails, so nothing is divided by zero and the bar shows 100.
    SetPos(done < total ? percent(static_cast<double>(done) / total) : 100);
}

void ProgressWidget::setFraction(double fraction) { SetPos(percent(fraction)); }

bool pumpWindowMessages(ui::WindowHandle window) {
    ui::CWinApp* application = ui::AfxGetApp();
    if (application == nullptr) {
        return false;
    }
    ui::Message waiting;
    while (ui::peekMessage(waiting, window, 0, 0, 0)) {
        if (!application->PumpMessage()) {
            break;
        }
    }
    return false;
}

void pumpMessagesUntil(const PumpCondition* done) {
    ui::CWinThread* thread = ui::AfxGetThread();
    if (done == nullptr || !*done || thread == nullptr || (*done)()) {
        return;
    }
    do {
        ui::Message waiting;
        while (ui::peekMessage(waiting, nullptr, 0, 0, 0)) {
            // The peek leaves WM_QUIT queued, so the outer loop still receives it and ends too.
            if (waiting.message == ui::WM_QUIT || !thread->PumpMessage()) {
                return;
            }
        }
        // Blocks until a message arrives; the condition is tested again only after that.
        if (!thread->PumpMessage()) {
            return;
        }
    } while (!(*done)());
}

}  // namespace mfcutil::widgets
