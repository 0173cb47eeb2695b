#pragma once
// What a run's output shows besides its messages: the parameters dialog that
// shows the run (a GenerationDisplay the dialog installs in the regeneration)
// and the open backplot panel (Global::backplotDialog, set by the backplot
// entry while the panel is open). Both are called from the regeneration's
// thread; an implementation hands the work to the interface thread itself (a
// posted command, its refresh timer).

#include <atomic>
#include <cstdint>
#include <string>

class GenerationDisplay {
public:
    // Commands posted to the dialog's window.
    static constexpr uint32_t STATUS_CHANGED = 17025;
    static constexpr uint32_t GENERATION_FINISHED = 17026;

    virtual void postCommand(uint32_t command) = 0;
    // The generation page: the control that switches the live toolpath on and
    // off becomes usable; the two time lines get their texts.
    virtual void enableFragmentsControl() = 0;
    virtual void setTimes(const std::u16string& elapsed, const std::u16string& processing) = 0;

protected:
    GenerationDisplay() = default;
    GenerationDisplay(const GenerationDisplay&) = default;
    GenerationDisplay& operator=(const GenerationDisplay&) = default;
    ~GenerationDisplay() = default;
};

class BackplotPanel {
public:
    // Plays Global::backplotToolpath from now on.
    virtual void setToolpath() = 0;
    // A redraw soon: one pending at a time, delivered by the panel's timer.
    virtual void requestRefresh() = 0;
    // A redraw now, under a new title.
    virtual void refresh(const std::u16string& title) = 0;

protected:
    BackplotPanel() = default;
    BackplotPanel(const BackplotPanel&) = default;
    BackplotPanel& operator=(const BackplotPanel&) = default;
    ~BackplotPanel() = default;
};

namespace Global {
// The open backplot panel; null while none is open.
extern std::atomic<BackplotPanel*> backplotDialog;
}  // namespace Global
