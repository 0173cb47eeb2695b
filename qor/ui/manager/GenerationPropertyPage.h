#pragma once
// The "Generation" page of the parameters sheet in generation mode: the
// coloured log of the regeneration's messages, the current task with its
// progress, the elapsed and processing times, bars for the task, the
// processors and the memory (with tooltips that explain them), "Close on
// completion" and "View passes". The sheet drives it on the interface thread.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Memory.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/ProgressWidget.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"

class GenerationPropertyPage final : public ParametersPropertyPage {
    DECLARE_DYNCREATE(GenerationPropertyPage)

public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.generation-page";
    static constexpr int32_t TASK_PROGRESS = 1034;
    static constexpr int32_t TASK = 1035;
    static constexpr int32_t PROCESSOR_USAGE = 1036;
    static constexpr int32_t MEMORY_USAGE = 1038;
    static constexpr int32_t LOG = 1041;
    static constexpr int32_t CLOSE_ON_COMPLETION = 1042;
    static constexpr int32_t ELAPSED_TIME = 1061;
    static constexpr int32_t PROCESSING_TIME = 1062;
    static constexpr int32_t VIEW_PASSES = 1481;
    // The picking command of "View passes": the live backplot.
    static constexpr uint32_t VIEW_PASSES_COMMAND = 16994;
    enum State : int32_t { STARTING = 0, RUNNING = 1, STOPPED = 2 };

    GenerationPropertyPage();

    PageClass getPageClass() const override { return PageClass::GENERATION; }
    bool OnInitDialog() override;

    void addDebugMessage(const std::u16string& text);
    void addErrorMessage(const std::u16string& text);
    void addHintMessage(const std::u16string& text);
    void addInformationMessage(const std::u16string& text);
    void addWarningMessage(const std::u16string& text);
    void setRunning() { state_ = RUNNING; }
    void setCompleted();
    void setProcessorStatus(int32_t total, int32_t active, int32_t priority, double usage);
    void setMemoryStatus(const MemoryStatusRecord& status);
    void setProgress(double fraction);
    // A text other than the stored task's shows alone and the bar restarts.
    void setTask(const std::u16string& text);
    // "text (25.6%)".
    void setTaskProgress(const std::u16string& text, double fraction);
    void enableViewPasses(bool enable);
    void setElapsedTimeText(const std::u16string& text) { elapsedTime.setText(text); }
    void setProcessingTimeText(const std::u16string& text) { processingTime.setText(text); }
    bool isCloseOnCompletion() const;
    void setCloseOnCompletion(bool close);

    State getState() const { return state_; }
    double getTaskProgress() const { return taskProgress_; }
    std::optional<std::u16string> getToolTipText(int32_t controlId) override;

    // Written by the regeneration's refresh; 0 for no figure.
    uint64_t memoryUsage = 0;
    uint64_t peakMemoryUsage = 0;
    mfcutil::widgets::EditWidget elapsedTime;
    mfcutil::widgets::EditWidget processingTime;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void onCloseOnCompletion();
    void onViewPasses();

    DECLARE_MESSAGE_MAP()

private:
    mfcutil::widgets::CheckWidget closeOnCompletion_;
    mfcutil::widgets::ProgressWidget taskBar_;
    mfcutil::widgets::ProgressWidget processorBar_;
    mfcutil::widgets::ProgressWidget memoryBar_;
    mfcutil::widgets::ButtonWidget viewPasses_;
    std::u16string task_;
    State state_ = STARTING;
    int32_t totalProcessors_ = 0;
    int32_t activeProcessors_ = 0;
    int32_t priority_ = -1;
    double processorUsage_ = 0;
    double taskProgress_ = 0;
    MemoryStatusRecord memoryStatus_;
};
