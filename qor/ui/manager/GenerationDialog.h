#pragma once
// The small modeless progress window of a regeneration that runs without its
// parameters sheet: the operation as its title, the elapsed and processing
// times, the current task with a progress bar, and "Abort", which raises the
// abort flag the regeneration's wait reads and leaves the window open until
// the regeneration has stopped. It keeps its placement under
// "ui\generation dialog". Interface thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/ProgressWidget.h"
#include "qor/regeneration/background/GenerationProgress.h"

namespace panels {

class GenerationDialog final : public mfcutil::widgets::ApplicationDialog, public ::GenerationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.simple.generation";
    static constexpr int32_t PROGRESS = 1034;
    static constexpr int32_t TASK = 1429;
    static constexpr int32_t ELAPSED_TIME = 1061;
    static constexpr int32_t PROCESSING_TIME = 1062;
    static constexpr int32_t ABORT = 2;

    explicit GenerationDialog(platform::ui::CWnd* parent = nullptr);

    // The window title, set before the window is made.
    std::u16string title;
    bool abortRequested = false;

    // The modeless window under the parent; true when it was made.
    bool create(platform::ui::CWnd* parent);
    void setTask(const std::u16string& text);
    // The fraction is held to 0..1.
    void setProgress(double fraction) override;

    bool OnInitDialog() override;
    // The title and the button's label; the task stays as it was given.
    void applyTexts() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

    // As the regeneration drives it: made centred on the screen and shown
    // without taking the activation, updated, read, hidden.
    void show(const std::u16string& title, const std::u16string& status) override;
    void hide() override;
    void setStatusText(const std::u16string& text) override { setTask(text); }
    void setElapsedTime(const std::u16string& text) override;
    void setProcessingTime(const std::u16string& text) override;
    bool isAbortRequested() const override { return abortRequested; }
    bool hasWindow() const { return m_hWnd != nullptr; }

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void OnCancel() override;
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    mfcutil::widgets::EditWidget elapsedTime_;
    mfcutil::widgets::EditWidget processingTime_;
    mfcutil::widgets::ProgressWidget progress_;
};

}  // namespace panels
