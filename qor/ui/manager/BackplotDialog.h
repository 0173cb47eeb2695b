#pragma once
// The backplot panel: a small modeless player that moves the cursor of a
// toolpath along its length, steps it motion by motion or animates it, shows
// the point, distance, feed and spindle of the shown motion, and keeps the
// process-wide display settings. It draws nothing itself: it asks the host to
// repaint, and the add-in's graphics hooks draw from the toolpath's cursor and
// the settings.
//
// The animation follows the performance counter, not the timer's period, so a
// late tick moves further; the step scales with the visible extent of the
// host's view. Interface thread only, except the BackplotPanel calls, which a
// running regeneration makes from its own thread: they are posted to the panel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mfcutil/widgets/ApplicationDialog.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EditWidget.h"
#include "mfcutil/widgets/SliderWidget.h"
#include "nc/NCToolpath.h"
#include "platform/ui/controls/ToolBarCtrl.h"
#include "qor/regeneration/background/GenerationDisplay.h"

namespace Global {
class LiveToolpath;
}

namespace panels {

class BackplotDialog final : public mfcutil::widgets::ApplicationDialog, public BackplotPanel {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.backplot";
    static constexpr int32_t POSITION = 1484;
    static constexpr int32_t X = 1486;
    static constexpr int32_t Y = 1488;
    static constexpr int32_t Z = 1489;
    static constexpr int32_t DISTANCE = 1502;
    static constexpr int32_t FEEDRATE = 1505;
    static constexpr int32_t SPINDLE_SPEED = 1507;
    static constexpr int32_t TOOL = 1494;
    static constexpr int32_t TOOLPATH_MODE = 1500;
    static constexpr int32_t SPEED = 1496;
    static constexpr int32_t TOOLBAR = 1509;
    static constexpr int32_t FULL_FRAME = 1487;
    static constexpr int32_t MINIMIZED_FRAME = 1492;

    // Commands of the toolbar and the options menu.
    static constexpr uint32_t GO_TO_START = 52560;
    static constexpr uint32_t GO_TO_END = 52561;
    static constexpr uint32_t PREVIOUS_MOTION = 52562;
    static constexpr uint32_t NEXT_MOTION = 52563;
    static constexpr uint32_t START_ANIMATION = 52564;
    static constexpr uint32_t STOP_ANIMATION = 52565;
    static constexpr uint32_t LOOP_ANIMATION = 52566;
    static constexpr uint32_t MINIMIZE = 52567;
    static constexpr uint32_t HIGHLIGHT = 52568;
    static constexpr uint32_t SHOW_BOUNDING_BOX = 52569;
    static constexpr uint32_t SHOW_POINTS = 52570;
    static constexpr uint32_t SHOW_TOOL_AXIS = 52571;
    static constexpr uint32_t SHOW_RAPIDS = 52572;
    static constexpr uint32_t TRANSPARENT_TOOL = 52573;
    static constexpr uint32_t HOLLOW_TOOL = 52574;
    static constexpr uint32_t CUSTOM_TOOL = 52575;
    static constexpr uint32_t SHADOW_TOOL = 52576;
    static constexpr uint32_t QUALITY_FAST = 52577;
    static constexpr uint32_t QUALITY_NORMAL = 52578;
    static constexpr uint32_t QUALITY_NICEST = 52579;
    static constexpr uint32_t OPTIONS = 52580;

    // Timers: the animation, a delayed repaint, the refresh of a regeneration.
    static constexpr uintptr_t ANIMATION_TIMER = 1;
    static constexpr uintptr_t REPAINT_TIMER = 2;
    static constexpr uintptr_t REFRESH_TIMER = 3;
    static constexpr uint32_t REFRESH_DELAY_MS = 5000;

    static constexpr int32_t POSITION_RANGE = 1000000;
    static constexpr int32_t SPEED_RANGE = 10000;
    static constexpr int32_t SPEED_START = 7500;

    // Kind 0 from the backplot command, 1 from the live pass view; nothing depends on it.
    explicit BackplotDialog(int32_t kind = 0, platform::ui::CWnd* parent = nullptr);
    ~BackplotDialog() override;

    // The modeless window under the parent, or under the host's main window.
    bool create(platform::ui::CWnd* parent);
    bool create();
    // Shown without taking the activation, below the host's other windows.
    void showBehind();
    void destroy();

    // The played toolpath (the caller's; it must outlive its use here), or none.
    void setToolpath(Global::LiveToolpath* toolpath);
    // As a regeneration calls them, from any thread: play the process-wide
    // backplot toolpath; one repaint at most every five seconds; a repaint
    // now under a new title.
    void setToolpath() override;
    void requestRefresh() override;
    void refresh(const std::u16string& title) override;

    // Moves the cursor there: true when it moved. A position before the start
    // (negative distance) only refreshes the status.
    bool setPosition(const NCToolpath::Position& position);
    // While the graphics hooks handle the mouse: no animation, no picked motion.
    void suspendAnimation(bool suspend);
    void updateStatus();
    // The position as the toolpath's cursor, and in tail mode the tail's start.
    void moveCursor(const NCToolpath::Position& position);
    // The tail's length at a position: a tenth of the toolpath, at most 50
    // tool diameters; 0 outside the toolpath's sections.
    double tailLength(const NCToolpath& toolpath, const NCToolpath::Position& position) const;

    // The speed of a speed slider position: 1.0 at 7,500, 100 at 10,000,
    // about 0.01 just right of the middle, the same backwards left of it, 0 in the middle.
    static double speedOfSliderPosition(int32_t position);
    double getSpeed() const { return speed_; }
    bool isPlaying() const { return playing_; }
    bool isSuspended() const { return suspended_; }
    bool isRefreshPending() const { return refreshPending_; }
    // One tick of the animation timer.
    void animate();

    bool OnInitDialog() override;
    void applyTexts() override;
    std::optional<std::u16string> getToolTipText(int32_t controlId) const;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    Variant invoke(int32_t command, const std::vector<Variant>& arguments) override;

protected:
    void DoDataExchange(platform::ui::CDataExchange* exchange) override;
    void OnCancel() override;
    void OnTimer(uintptr_t id);
    void OnSize(uint32_t type, int32_t cx, int32_t cy);
    void onCommand(uint32_t id);
    void onToolSelected();
    void onToolpathModeSelected();
    platform::ui::LResult onHorizontalScroll(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onGetMinMaxInfo(platform::ui::WParam wParam, platform::ui::LParam lParam);
    void onToolBarDropDown(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    bool onToolToolTipText(uint32_t id, platform::ui::NotifyHeader* header, platform::ui::LResult* result);

    DECLARE_MESSAGE_MAP()

private:
    void runCommand(uint32_t id);
    void showOptionsMenu();
    void repaint();
    void startTimer(uintptr_t id, uint32_t milliseconds);
    void stopTimer(uintptr_t id);
    // The slider's place of the current distance; 0 for a toolpath without length.
    void updatePositionSlider(const NCToolpath& toolpath);
    void positionSliderMoved(int32_t code);
    void speedSliderMoved();
    bool stepMotion(bool forward);
    void resizeToLayout();
    int32_t frameHeight() const;

    [[maybe_unused]] int32_t kind_;  // where the panel was opened from; nothing depends on it
    Global::LiveToolpath* toolpath_ = nullptr;
    bool playing_ = false;
    int64_t lastTick_ = 0;
    double speed_ = 1.0;
    bool refreshPending_ = false;
    bool suspended_ = false;
    int32_t titleRecord_ = -1;
    int32_t minimumWidth_ = 200;
    platform::ui::CToolBarCtrl toolBar_;
    platform::ui::ImageListHandle images_[3] = {nullptr, nullptr, nullptr};
    mfcutil::widgets::SliderWidget position_;
    mfcutil::widgets::SliderWidget speedSlider_;
    mfcutil::widgets::ComboWidget tool_;
    mfcutil::widgets::ComboWidget toolpathMode_;
};

}  // namespace panels
