#pragma once
// The small modal dialog shown while the parameters sheet exports an
// operation's geometry as a mesh file: the current subtask, a progress bar,
// and "Abort", which becomes "&Close" once the export is done. It ends only
// through the user: with IDOK after the export finished, IDCANCEL when the
// user aborted it, which the sheet turns into an abort request.
//
// The worker of the export reports through setSubtask, setProgress and
// setDone from its own thread; each waits until the dialog's thread has
// shown it. What arrives before the window exists or after it is gone is
// kept and shown when it opens, or dropped.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "mfcutil/widgets/ApplicationDialog.h"

class GenerateStereolithography final : public mfcutil::widgets::ApplicationDialog {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.generate-stl";
    static constexpr int32_t SUBTASK = 1061;
    static constexpr int32_t PROGRESS = 1034;
    static constexpr int32_t BUTTON = 1037;

    explicit GenerateStereolithography(platform::ui::CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void applyTexts() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;

    // From any thread.
    void setSubtask(const std::u16string& text);
    // fraction x 100, held to 0..100 and truncated.
    void setProgress(double fraction);
    void setDone();
    bool isDone() const { return done_.load(); }

    // The bar's position for a fraction.
    static int32_t toPosition(double fraction);

    // Called on the dialog's thread when the user aborts, before the dialog
    // ends, so that the export stops at once.
    std::function<void()> onAbort;

protected:
    void OnCancel() override;
    void OnDestroy();
    void onButton();
    bool onToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    // The windows the worker sends to, and what it reported; under mutex_,
    // never held while sending.
    std::mutex mutex_;
    platform::ui::WindowHandle subtaskWindow_ = nullptr;
    platform::ui::WindowHandle progressWindow_ = nullptr;
    platform::ui::WindowHandle buttonWindow_ = nullptr;
    std::u16string subtask_;
    int32_t position_ = 0;
    std::atomic<bool> done_ = false;
};
