#pragma once
// What a running regeneration shows in a parameters sheet opened in
// generation mode: its messages and progress, handed over to the sheet's
// thread and shown on the generation page; the session's refresh while it
// runs; and the sheet's end once it has finished ("&Close", or the countdown
// of "close on completion").
//
// The sheet owns it and the regeneration calls it through GenerationSheet.
// The calls run at once on the sheet's thread and are posted to it from any
// other thread; onGenerationCompleted from another thread waits until the
// sheet's thread has run it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Event.h"
#include "qor/regeneration/background/GenerationProgress.h"

class GenerationPropertyPage;
class ParametersPropertySheet;
class Session;
class Variant;

class SheetProgress final : public GenerationSheet {
public:
    // The commands of invoke (1 to 11 as other threads send them; the higher
    // ones carry what the regeneration shows as texts).
    enum Command : int32_t {
        PROGRESS = 1,
        TASK = 2,
        ELAPSED_TIME = 3,
        PROCESSING_TIME = 4,
        PROCESSOR_STATUS = 5,
        MEMORY_STATUS = 6,
        DEBUG_MESSAGE = 7,
        INFORMATION_MESSAGE = 8,
        ERROR_MESSAGE = 9,
        WARNING_MESSAGE = 10,
        HINT_MESSAGE = 11,
        TASK_PROGRESS = 12,
        ELAPSED_TIME_TEXT = 13,
        PROCESSING_TIME_TEXT = 14,
        COMPLETED = 15,
        FRAGMENTS = 16,
        GENERATION_COMPLETED = 17,
    };
    // How long a finished sheet counts down before it closes by itself.
    static constexpr uint32_t COUNTDOWN_MILLISECONDS = 5000;
    // The sheet's timer that refreshes the session, and its period.
    static constexpr uint32_t REFRESH_TIMER = 0;
    static constexpr uint32_t REFRESH_MILLISECONDS = 500;

    explicit SheetProgress(ParametersPropertySheet& sheet) : sheet_(sheet) {}
    SheetProgress(const SheetProgress&) = delete;
    SheetProgress& operator=(const SheetProgress&) = delete;
    ~SheetProgress() = default;

    // "close on completion" as the user last left it, for every generation sheet.
    static bool isCloseOnCompletionStored();
    static void setCloseOnCompletion(bool close);

    // A new run: not finished, and nobody released from waiting yet. Before
    // the sheet's window exists.
    void start();
    void setSession(Session* session) { session_ = session; }
    bool isFinished() const { return finished_; }
    // Signalled once the finished sheet is closed.
    const Event& getCompletionEvent() const { return completionEvent_; }
    // The sheet was closed after the run finished: the completion waits end.
    void markClosed() { completionEvent_.set(); }
    // The refresh timer on the sheet's window, started once it exists and
    // stopped when the run finishes or the window goes.
    void startRefreshTimer();
    void stopRefreshTimer();
    // The timer's tick.
    void refresh();
    // The regeneration's status changed (a posted command). The refresh pumps
    // the queue, which may hold the next change: that one is served by the
    // refresh already running.
    void onStatusChanged();
    // The user confirmed "Abort".
    void abort();
    // The run has finished: the page shows it, "Abort" becomes "&Close".
    void onGenerationFinished();

    // The messages and progress of the run.
    void addDebugMessage(const std::u16string& text);
    void addInformationMessage(const std::u16string& text) override;
    void addErrorMessage(const std::u16string& text) override;
    void addWarningMessage(const std::u16string& text) override;
    void addHintMessage(const std::u16string& text) override;
    // Keeps the finished sheet up until the user closes it or the countdown
    // of "close on completion" ends.
    void onGenerationCompleted() override;
    // The sheet's window, null before it exists.
    platform::ui::WindowHandle getTargetWindow() const override;
    void setTask(const std::u16string& text) override;
    void setTaskProgress(const std::u16string& text, double fraction) override;
    void setElapsedTime(const std::u16string& text) override;
    void setProcessingTime(const std::u16string& text) override;
    void setProcessorStatus(uint32_t processors, uint32_t active, int32_t priority, double usage) override;
    void setMemoryStatus(const MemoryStatusRecord& status) override;
    void setRunning() override;
    void setCompleted() override;
    // Posts the command to the sheet's window (nothing without one).
    void postCommand(uint32_t command) override;
    void enableFragmentsControl() override;
    void setTimes(const std::u16string& elapsed, const std::u16string& processing) override;

    // One command handed over from another thread (see Command), on the
    // sheet's thread; answers an empty value. A command without the
    // arguments it needs does nothing.
    Variant invoke(int32_t command, const std::vector<Variant>& arguments);
    // To the sheet's thread: postCall returns at once (false when there is no
    // window or the message could not be posted), sendCall waits for the answer.
    bool postCall(int32_t command, const std::vector<Variant>& arguments);
    Variant sendCall(int32_t command, const std::vector<Variant>& arguments);

private:
    GenerationPropertyPage* page() const;
    // Runs the command here on the sheet's thread, else posts it there.
    void forward(int32_t command, std::vector<Variant> arguments);
    void countDown();
    void waitForClose();

    ParametersPropertySheet& sheet_;
    Session* session_ = nullptr;
    Event completionEvent_;
    bool finished_ = false;
    // A refresh on a status change is running.
    bool refreshing_ = false;
};
