/*
 * Drives the backplot panel: it moves a cursor along a toolpath by timer, sliders, buttons or
 * arrow keys, shows the values there and has the host redraw its graphics. The toolpath's contents
 * are reached through LiveToolpath::apply, while display choices live in the shared
 * BackplotSettings. A change usually runs in one order: cursor and tail, slider, status texts,
 * repaint. Calls meant for other threads are posted and carried out in invoke. Playing depends on
 * playing_, speed_ and lastTick_, and lastTick_ must be renewed whenever the timer resumes after a
 * pause, or the pause would be played as one jump.
 */
#include "qor/ui/manager/BackplotDialog.h"

#include <algorithm>
#include <cmath>

#include "base/DateTime.h"
#include "base/TextConversion.h"
#include "base/Variant.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/TgaButtonImages.h"
#include "platform/os/Clock.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/OperationDisplayText.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/ui/DialogToolTips.h"
#include "qor/ui/manager/BackplotSettings.h"
#include "qor/ui/manager/Panels.h"

namespace ui = platform::ui;

namespace {

const Message BACKPLOT_TITLE = "Backplot";
const Message BACKPLOT_X = "X";
const Message BACKPLOT_Y = "Y";
const Message BACKPLOT_Z = "Z";
const Message BACKPLOT_DISTANCE = "Distance";
const Message BACKPLOT_FEEDRATE = "Feedrate";
const Message BACKPLOT_SPINDLE_SPEED = "Spindle speed";
const Message BACKPLOT_TOOL = "Tool";
const Message BACKPLOT_TOOLPATH_MODE = "Toolpath mode";
const Message BACKPLOT_ANIMATION_SPEED = "Animation speed";
const Message BACKPLOT_RAPID = "Rapid";
const Message BACKPLOT_CW = "CW";
const Message BACKPLOT_CCW = "CCW";

const Message TOOL_HIDE = "Hide";
const Message TOOL_FLUTE = "Flute";
const Message TOOL_SHOULDER = "Shoulder";
const Message TOOL_SHAFT = "Shaft";
const Message TOOL_HOLDER = "Holder";
const Message MODE_ALL = "All";
const Message MODE_CURRENT_OPERATION = "Current operation";
const Message MODE_BEFORE = "Before";
const Message MODE_AFTER = "After";
const Message MODE_TAIL = "Tail";

const Message MENU_LOOP = "&Loop Animation";
const Message MENU_HIGHLIGHT = "&Highlight";
const Message MENU_BOUNDING_BOX = "Show Bounding &Box";
const Message MENU_POINTS = "Show &Points";
const Message MENU_TOOL_AXIS = "Show Tool &Axis";
const Message MENU_RAPIDS = "Show &Rapids";
const Message MENU_TRANSPARENT_TOOL = "&Transparent Tool";
const Message MENU_HOLLOW_TOOL = "&Hollow Tool";
const Message MENU_CUSTOM_TOOL = "&Custom Tool";
const Message MENU_SHADOW_TOOL = "&Shadow Tool";
const Message MENU_QUALITY = "Quality";
const Message MENU_FAST = "Fast";
const Message MENU_NORMAL = "Normal";
const Message MENU_NICEST = "Nicest";
const Message MENU_MINIMIZE = "Minimize";

const Message TIP_START = "Go to start of toolpath.";
const Message TIP_END = "Go to end of toolpath.";
const Message TIP_PREVIOUS = "Go to previous motion.";
const Message TIP_NEXT = "Go to next motion.";
const Message TIP_PLAY = "Start animation.";
const Message TIP_STOP = "Stop animation.";

// Commands handed over by postCall from other threads.
constexpr int32_t CALL_SET_TOOLPATH = 1;
constexpr int32_t CALL_REQUEST_REFRESH = 2;
constexpr int32_t CALL_REFRESH = 3;

// In toolpath distance: how near an end counts as reached, and how small a slider change is
// ignored.
constexpr double END_TOLERANCE = 1e-9;
constexpr double TAIL_FRACTION = 0.1;
constexpr double TAIL_DIAMETERS = 50;
// Asks for very frequent ticks. animate works from the time really elapsed, so the true tick rate
// affects smoothness and not speed.
constexpr uint32_t ANIMATION_PERIOD_MS = 1;

// The code in the low word of WM_HSCROLL's wParam while the thumb is being dragged.
constexpr uint16_t SCROLL_THUMB_TRACK = 5;

// The toolbar's buttons in order: command, image resource.
struct ToolBarEntry {
    uint32_t command;
    int32_t resource;
};
// The position in this table is also the image index, since OnInitDialog loads the pictures in the
// same order. Moving a row therefore moves a button together with its picture.
constexpr ToolBarEntry TOOLBAR_ENTRIES[] = {
    {panels::BackplotDialog::START_ANIMATION, 289}, {panels::BackplotDialog::STOP_ANIMATION, 290},
    {panels::BackplotDialog::GO_TO_START, 291},     {panels::BackplotDialog::PREVIOUS_MOTION, 293},
    {panels::BackplotDialog::NEXT_MOTION, 294},     {panels::BackplotDialog::GO_TO_END, 292},
    {panels::BackplotDialog::OPTIONS, 299},
};

std::u16string fixed(double value, unsigned decimals) { return toTextFixed(value, decimals); }

// The distance alone does not settle it: the end of one motion and the start of the next lie at
// the same distance, so fragment and motion are compared too.
bool samePosition(const NCToolpath::Position& a, const NCToolpath::Position& b) {
    return a.distance == b.distance && a.fragment == b.fragment && a.motion == b.motion;
}

int64_t counterNow() { return platform::performanceCounter(); }

}  // namespace

namespace panels {

// The command range covers the toolbar's buttons. Choices from the options menu do not come this
// way; showOptionsMenu passes them to runCommand itself. Both sliders share the WM_HSCROLL
// handler, which tells them apart by handle.
BEGIN_MESSAGE_MAP(BackplotDialog, mfcutil::widgets::ApplicationDialog)
ON_WM_TIMER()
ON_WM_SIZE()
ON_COMMAND_RANGE(BackplotDialog::GO_TO_START, BackplotDialog::OPTIONS, &BackplotDialog::onCommand)
ON_CBN_SELCHANGE(BackplotDialog::TOOL, &BackplotDialog::onToolSelected)
ON_CBN_SELCHANGE(BackplotDialog::TOOLPATH_MODE, &BackplotDialog::onToolpathModeSelected)
ON_MESSAGE(ui::WM_HSCROLL, &BackplotDialog::onHorizontalScroll)
ON_MESSAGE(ui::WM_GETMINMAXINFO, &BackplotDialog::onGetMinMaxInfo)
ON_NOTIFY(ui::TBN_DROPDOWN, BackplotDialog::TOOLBAR, &BackplotDialog::onToolBarDropDown)
ON_NOTIFY_EX_RANGE(ui::TTN_NEEDTEXT, 0, 0xFFFFFFFFu, &BackplotDialog::onToolToolTipText)
END_MESSAGE_MAP()

BackplotDialog::BackplotDialog(int32_t kind, ui::CWnd* parent)
    : mfcutil::widgets::ApplicationDialog(std::u16string_view(TEMPLATE_NAME), parent), kind_(kind) {
    registrySubPath = u"ui\\backplot dialog";
}

BackplotDialog::~BackplotDialog() {
    // The window goes first, while the image lists its toolbar draws from still exist. A toolbar
    // does not free its lists, so they are destroyed here.
    destroy();
    for (ui::ImageListHandle list : images_) {
        if (list != nullptr) {
            ui::imageListDestroy(list);
        }
    }
}

bool BackplotDialog::create(ui::CWnd* parent) { return Create(TEMPLATE_NAME, parent); }

bool BackplotDialog::create() { return create(ui::CWnd::FromHandle(MasterCam::getMainWindowHandle())); }

void BackplotDialog::showBehind() {
    if (m_hWnd == nullptr) {
        return;
    }
    // Shown without activation, then put at the bottom of the window order; the two flags make the
    // zero position and size below be ignored.
    ShowWindow(ui::SW_SHOWNA);
    ui::setWindowPos(m_hWnd, ui::kBottom, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
}

void BackplotDialog::destroy() {
    // Does nothing without a window, so the destructor may follow an explicit call. The timers are
    // stopped first because stopping them needs the handle.
    if (m_hWnd != nullptr) {
        stopTimer(ANIMATION_TIMER);
        stopTimer(REFRESH_TIMER);
        DestroyWindow();
    }
}

// The toolbar is not attached here: the template holds only its place holder, which OnInitDialog
// replaces.
void BackplotDialog::DoDataExchange(ui::CDataExchange* exchange) {
    mfcutil::widgets::ApplicationDialog::DoDataExchange(exchange);
    ui::DDX_Control(exchange, POSITION, position_);
    ui::DDX_Control(exchange, SPEED, speedSlider_);
    ui::DDX_Control(exchange, TOOL, tool_);
    ui::DDX_Control(exchange, TOOLPATH_MODE, toolpathMode_);
}

bool BackplotDialog::OnInitDialog() {
    mfcutil::widgets::ApplicationDialog::OnInitDialog();
    // Done before resizeToLayout below, which keeps the window's width but replaces its height
    // with that of the current layout.
    restorePlacement();
    enableDialogToolTips(*this);
    setIcon(u"LMRX.ICON.LMRX-LOGO");

    position_.SendMessage(ui::TBM_SETRANGEMIN, 0, 0);
    // The slider counts fixed steps for the whole toolpath, not distance, so its range need not
    // change with the toolpath's length.
    position_.SendMessage(ui::TBM_SETRANGEMAX, 0, POSITION_RANGE);
    position_.SendMessage(ui::TBM_SETTICFREQ, 50000);
    position_.SendMessage(ui::TBM_SETPAGESIZE, 0, 100000);
    position_.SendMessage(ui::TBM_SETLINESIZE, 0, 1);
    position_.SetPos(0);
    speedSlider_.SendMessage(ui::TBM_SETRANGEMIN, 0, 0);
    speedSlider_.SendMessage(ui::TBM_SETRANGEMAX, 0, SPEED_RANGE);
    speedSlider_.SendMessage(ui::TBM_SETTICFREQ, 500);
    speedSlider_.SendMessage(ui::TBM_SETPAGESIZE, 0, 1000);
    speedSlider_.SendMessage(ui::TBM_SETLINESIZE, 0, 100);
    speedSlider_.SetPos(SPEED_START);
    // Setting the thumb from code sends no WM_HSCROLL, so speedSliderMoved does not run and the
    // speed has to be worked out here.
    speed_ = speedOfSliderPosition(SPEED_START);

    // The toolbar takes the place of its hidden place holder.
    for (ui::ImageListHandle& list : images_) {
        list = ui::imageListCreate(16, 16, ui::ILC_COLOR24, 0, 7);
    }
    // The normal, disabled and hot lists start empty and are filled in table order, which is what
    // lets a button use its table index as its image.
    for (const ToolBarEntry& entry : TOOLBAR_ENTRIES) {
        mfcutil::widgets::loadTGAImageList(images_[0], images_[1], images_[2], entry.resource);
    }
    // The place holder's rectangle must be read before it is destroyed. It comes in screen
    // coordinates and is mapped to the dialog's client area, where child windows are placed. The
    // new toolbar takes over the id, so the old window has to go first.
    ui::Rect place;
    ui::getWindowRect(getItemHandle(TOOLBAR), place);
    ui::Point corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
    ui::mapWindowPoints(nullptr, m_hWnd, corners, 2);
    ui::destroyWindow(getItemHandle(TOOLBAR));
    // The CCS styles stop the toolbar from moving to the dialog's top edge and choosing its own
    // size, as it would by default. TBSTYLE_TOOLTIPS makes it ask for button tips, which
    // onToolToolTipText answers.
    if (toolBar_.Create(ui::TBSTYLE_FLAT | ui::TBSTYLE_TRANSPARENT | ui::TBSTYLE_TOOLTIPS |
                            ui::CCS_NODIVIDER | ui::CCS_NOPARENTALIGN | ui::CCS_NORESIZE | ui::WS_VISIBLE,
                        ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y}, this, TOOLBAR)) {
        toolBar_.SetImageList(images_[0]);
        toolBar_.SetDisabledImageList(images_[1]);
        toolBar_.SetHotImageList(images_[2]);
        // Gives the options button a separate arrow. The arrow sends TBN_DROPDOWN and the button
        // its command, and both open the same menu.
        toolBar_.SetExtendedStyle(ui::TBSTYLE_EX_DRAWDDARROWS);
        ui::ToolBarButton buttons[std::size(TOOLBAR_ENTRIES)];
        for (size_t i = 0; i < std::size(TOOLBAR_ENTRIES); ++i) {
            buttons[i].image = static_cast<int32_t>(i);
            buttons[i].command = static_cast<int32_t>(TOOLBAR_ENTRIES[i].command);
            if (TOOLBAR_ENTRIES[i].command == OPTIONS) {
                buttons[i].style = ui::BTNS_DROPDOWN;
            }
        }
        toolBar_.AddButtons(static_cast<uint32_t>(std::size(buttons)), buttons);
    }

    ui::Rect slider;
    ui::getClientRect(position_.m_hWnd, slider);
    minimumWidth_ = slider.width();
    resizeToLayout();
    applyTexts();
    // A toolpath given before the window existed was only stored, so it is rewound and shown here.
    if (toolpath_ != nullptr) {
        toolpath_->apply([](NCToolpath& toolpath) {
            toolpath.moveTo(0);
            toolpath.tailStart = NCToolpath::Position();
        });
        updateStatus();
    }
    return true;
}

void BackplotDialog::applyTexts() {
    if (m_hWnd == nullptr) {
        return;
    }
    setTitle(getMessageText(BACKPLOT_TITLE));
    // No section has this number, so the next updateStatus writes the title again with the
    // operation's name in the new language.
    titleRecord_ = -1;
    const std::pair<int32_t, const Message*> labels[] = {
        {1485, &BACKPLOT_X},
        {1490, &BACKPLOT_Y},
        {1491, &BACKPLOT_Z},
        {1501, &BACKPLOT_DISTANCE},
        {1504, &BACKPLOT_FEEDRATE},
        {1506, &BACKPLOT_SPINDLE_SPEED},
        {1495, &BACKPLOT_TOOL},
        {1172, &BACKPLOT_TOOLPATH_MODE},
        {1503, &BACKPLOT_ANIMATION_SPEED},
    };
    for (const auto& [id, text] : labels) {
        setItemText(id, getMessageText(*text));
    }
    const BackplotSettings& settings = BackplotSettings::settings;
    // The lists hold translated strings, so they are emptied and refilled, and the selection is
    // restored from the settings. Selecting from code sends no CBN_SELCHANGE, so the handlers do
    // not run.
    tool_.ResetContent();
    for (const Message* text : {&TOOL_HIDE, &TOOL_FLUTE, &TOOL_SHOULDER, &TOOL_SHAFT, &TOOL_HOLDER}) {
        tool_.AddString(getMessageText(*text));
    }
    // Entry 0 hides the tool and the parts follow from 1: toolPart 2 selects entry 3, the shaft.
    // onToolSelected reverses this.
    tool_.SetCurSel(settings.showTool ? settings.toolPart + 1 : 0);
    toolpathMode_.ResetContent();
    for (const Message* text :
         {&TOOL_HIDE, &MODE_ALL, &MODE_CURRENT_OPERATION, &MODE_BEFORE, &MODE_AFTER, &MODE_TAIL}) {
        toolpathMode_.AddString(getMessageText(*text));
    }
    // The list index is the stored mode itself, so the order of the strings above must stay in
    // step with the mode numbers in BackplotSettings.
    toolpathMode_.SetCurSel(settings.toolpathMode);
    if (toolpath_ != nullptr) {
        updateStatus();
    }
}

// Keeps the pointer without owning it, so the toolpath must outlive its use here. With a window
// the new toolpath is rewound at once; without one OnInitDialog does it.
void BackplotDialog::setToolpath(Global::LiveToolpath* toolpath) {
    toolpath_ = toolpath;
    // The new toolpath's section may have the same index as the one last shown, and the title
    // would then not be renewed.
    titleRecord_ = -1;
    if (m_hWnd != nullptr) {
        position_.SetPos(0);
        if (toolpath_ != nullptr) {
            toolpath_->apply([](NCToolpath& played) {
                played.moveTo(0);
                played.tailStart = NCToolpath::Position();
            });
            updateStatus();
        }
    }
}

// Hands the change over through postCall, so that invoke does the work. Without a window, or when
// the post fails, only the pointer is set.
void BackplotDialog::setToolpath() {
    if (m_hWnd == nullptr || !postCall(CALL_SET_TOOLPATH, {})) {
        toolpath_ = &Global::backplotToolpath;
    }
}

void BackplotDialog::requestRefresh() {
    // Without a window there is nothing to post to, and the request is dropped.
    if (m_hWnd != nullptr) {
        postCall(CALL_REQUEST_REFRESH, {});
    }
}

// The title travels as a Variant argument, and invoke sets it together with the repaint.
void BackplotDialog::refresh(const std::u16string& title) {
    if (m_hWnd != nullptr) {
        postCall(CALL_REFRESH, {Variant(title)});
    }
}

// The receiving end of postCall: carries out the three commands posted above and passes other
// numbers to the base class.
Variant BackplotDialog::invoke(int32_t command, const std::vector<Variant>& arguments) {
    switch (command) {
        case CALL_SET_TOOLPATH:
            setToolpath(&Global::backplotToolpath);
            break;
        case CALL_REQUEST_REFRESH:
            // Requests that come close together share one repaint. The first starts the timer and
            // later ones are ignored until it fires. Restarting the timer for each would let a
            // steady stream of requests put the repaint off again and again.
            if (!refreshPending_) {
                refreshPending_ = true;
                startTimer(REFRESH_TIMER, REFRESH_DELAY_MS);
            }
            break;
        case CALL_REFRESH:
            if (!arguments.empty()) {
                // titleRecord_ is not touched, so this title stays until updateStatus meets a
                // section other than the one it last recorded.
                setTitle(arguments.front().toWideText());
            }
            // The repaint below also serves a request still waiting, so its timer is cancelled.
            refreshPending_ = false;
            stopTimer(REFRESH_TIMER);
            if (toolpath_ != nullptr) {
                repaint();
            }
            break;
        default:
            return mfcutil::widgets::ApplicationDialog::invoke(command, arguments);
    }
    return Variant();
}

double BackplotDialog::speedOfSliderPosition(int32_t position) {
    // The middle of the slider is standstill, and the sides play backwards and forwards.
    const int32_t b = position - SPEED_RANGE / 2;
    if (b == 0) {
        return 0;
    }
    // The speed grows tenfold for each 1250 steps from the middle: an offset of 2500 gives 10^0 =
    // 1, 5000 gives 10^2 = 100 and -2500 gives -1. Close to the middle it starts at about 0.01.
    const double magnitude = std::pow(10.0, std::abs(b) * 100.0 / 5000.0 * 0.04 - 2);
    return b > 0 ? magnitude : -magnitude;
}

double BackplotDialog::tailLength(const NCToolpath& toolpath, const NCToolpath::Position& position) const {
    // A section index past the end, as with a toolpath that has no sections, gives no tool to
    // measure by and so no tail.
    if (position.section >= toolpath.sections.size()) {
        return 0;
    }
    // The shorter of a tenth of the toolpath and 50 tool diameters. For a length of 1000, a tool
    // of diameter 10 gives min(100, 500) = 100, and one of diameter 1 gives min(100, 50) = 50.
    return std::min(toolpath.length * TAIL_FRACTION,
                    TAIL_DIAMETERS * toolpath.sections[position.section].tool.diameter);
}

// Sets the cursor and, in tail mode, the start of the tail behind it. Slider, texts and repaint
// are left to the caller.
void BackplotDialog::moveCursor(const NCToolpath::Position& position) {
    if (toolpath_ == nullptr) {
        return;
    }
    toolpath_->apply([&](NCToolpath& toolpath) {
        toolpath.current = position;
        if (BackplotSettings::settings.toolpathMode == BackplotSettings::MODE_TAIL) {
            toolpath.tailStart = toolpath.locate(position.distance - tailLength(toolpath, position));
        }
    });
}

// Takes the toolpath by reference because its callers are already inside apply.
void BackplotDialog::updatePositionSlider(const NCToolpath& toolpath) {
    if (m_hWnd == nullptr) {
        return;
    }
    // A toolpath without length has no place on the slider.
    if (!(toolpath.length > 0) || toolpath.current.distance < 0) {
        position_.SetPos(0);
        return;
    }
    // A distance of 25 on a length of 100 puts the thumb at a quarter of POSITION_RANGE. The clamp
    // comes before the cast, as converting a double outside the integer's range is undefined.
    const double place = toolpath.current.distance * POSITION_RANGE / toolpath.length;
    position_.SetPos(static_cast<int32_t>(std::clamp(place, 0.0, static_cast<double>(POSITION_RANGE))));
}

// True only when the cursor really moved. An equal position or one with a negative distance gives
// false and causes no repaint.
bool BackplotDialog::setPosition(const NCToolpath::Position& position) {
    if (toolpath_ == nullptr) {
        return false;
    }
    bool equal = false;
    toolpath_->apply([&](NCToolpath& toolpath) { equal = samePosition(position, toolpath.current); });
    if (equal) {
        // The place is the same, but the tail is still measured again from it.
        if (BackplotSettings::settings.toolpathMode == BackplotSettings::MODE_TAIL) {
            moveCursor(position);
        }
        return false;
    }
    // A negative distance stands for no place on the toolpath, so the cursor stays and only the
    // texts are renewed.
    if (position.distance < 0) {
        updateStatus();
        return false;
    }
    moveCursor(position);
    toolpath_->apply([this](NCToolpath& toolpath) { updatePositionSlider(toolpath); });
    updateStatus();
    repaint();
    return true;
}

// Pausing leaves playing_ set, which is how resuming knows to go on. lastTick_ is renewed then, so
// that the paused time is not played.
void BackplotDialog::suspendAnimation(bool suspend) {
    suspended_ = suspend;
    if (suspend) {
        stopTimer(ANIMATION_TIMER);
        BackplotSettings::settings.clearPickedPosition();
    } else if (playing_) {
        lastTick_ = counterNow();
        startTimer(ANIMATION_TIMER, ANIMATION_PERIOD_MS);
    }
}

void BackplotDialog::updateStatus() {
    if (toolpath_ == nullptr || m_hWnd == nullptr) {
        return;
    }
    std::u16string title;
    bool retitle = false;
    toolpath_->apply([&](NCToolpath& toolpath) {
        const NCToolpath::Position& picked = BackplotSettings::settings.pickedPosition;
        // A picked position takes precedence over the cursor, but only while the animation is not
        // playing and the pick is valid.
        const NCToolpath::Position& shown = !playing_ && picked.distance >= 0 ? picked : toolpath.current;
        setItemText(X, fixed(shown.point.x, 4));
        setItemText(Y, fixed(shown.point.y, 4));
        setItemText(Z, fixed(shown.point.z, 4));
        setItemText(DISTANCE, shown.distance < 0 ? std::u16string() : fixed(shown.distance, 4));
        // Stays -1 when the position has no fragment or the fragment no moves; that shows as
        // rapid, just like a move with a negative feed.
        float feed = -1;
        if (shown.fragment != nullptr && !shown.fragment->moves.empty()) {
            const size_t last = shown.fragment->moves.size() - 1;
            // The index is held to the last move: with 5 moves an index of 5 reads move 4 instead
            // of running past the end.
            feed = shown.fragment->moves[std::min<size_t>(shown.motionInFragment, last)].feed;
        }
        setItemText(FEEDRATE, feed < 0 ? getMessageText(BACKPLOT_RAPID) : fixed(feed, 4));
        std::u16string spindle;
        // Without a valid section the spindle text stays empty and the title unchanged. A negative
        // spindle speed also leaves the text empty.
        if (shown.section < toolpath.sections.size()) {
            const NCToolpath::Section& section = toolpath.sections[shown.section];
            if (section.spindleSpeed >= 0) {
                spindle = fixed(section.spindleSpeed, 0) + u" " +
                          getMessageText(section.clockwise ? BACKPLOT_CW : BACKPLOT_CCW);
            }
            // The title depends on the section alone, so the operation's name is looked up only
            // when the section changes and not at each animation step.
            if (static_cast<int32_t>(shown.section) != titleRecord_) {
                titleRecord_ = static_cast<int32_t>(shown.section);
                retitle = true;
                title = getMessageText(BACKPLOT_TITLE);
                if (section.operationId != 0) {
                    title += u" " + getOperationDisplayNameById(section.operationId);
                }
            }
        }
        setItemText(SPINDLE_SPEED, spindle);
    });
    if (retitle) {
        setTitle(title);
    }
}

void BackplotDialog::animate() {
    // Ends a timer that still ticks after playing stopped or the toolpath was taken away.
    if (!playing_ || toolpath_ == nullptr) {
        stopTimer(ANIMATION_TIMER);
        return;
    }
    const int64_t now = counterNow();
    // Microseconds since the last tick; the step below is derived from them.
    const double elapsed =
        static_cast<double>(qpcToMicroseconds(now - lastTick_, platform::kPerformanceFrequency));
    lastTick_ = now;
    const auto [u, v] = MasterCam::getScreenUnitSize();
    // The step is multiplied by this, so the same slider position moves the cursor further when a
    // screen unit is larger.
    const double scale = std::abs(u) + std::abs(v);
    bool moved = false;
    bool stop = false;
    toolpath_->apply([&](NCToolpath& toolpath) {
        const double total = toolpath.length;
        // Nothing to play along a toolpath without length.
        if (!(total > 0)) {
            stop = true;
            return;
        }
        // A cursor without a place has a negative distance and starts from 0.
        const double from = std::max(toolpath.current.distance, 0.0);
        // At speed 1 and scale 2 a full second, 1000000 microseconds, adds 0.1 * 2 = 0.2 to the
        // distance. A negative speed takes away instead.
        const double target = speed_ * 0.1 / 1000000.0 * elapsed * scale + from;
        const bool tail = BackplotSettings::settings.toolpathMode == BackplotSettings::MODE_TAIL;
        // Moves the cursor first, as the tail is measured from where it then stands.
        auto place = [&](double distance) {
            toolpath.moveTo(distance);
            if (tail) {
                toolpath.tailStart =
                    toolpath.locate(toolpath.current.distance - tailLength(toolpath, toolpath.current));
            }
        };
        const bool loop = BackplotSettings::settings.loopAnimation;
        // Overshoot is not carried over: on a length of 100 a target of 103 goes to 0 when looping
        // and otherwise to 100, where playing stops.
        if (target >= total - END_TOLERANCE) {
            place(loop ? 0 : total);
            stop = !loop;
        } else if (speed_ < 0 && target <= END_TOLERANCE) {
            // Backwards play ends at the start, or goes round to the end.
            place(loop ? total : 0);
            stop = !loop;
        } else {
            place(target);
            updatePositionSlider(toolpath);
            moved = true;
        }
    });
    if (stop) {
        playing_ = false;
        lastTick_ = 0;
        stopTimer(ANIMATION_TIMER);
    }
    if (moved) {
        updateStatus();
        repaint();
    }
}

void BackplotDialog::OnTimer(uintptr_t id) {
    switch (id) {
        case ANIMATION_TIMER:
            animate();
            break;
        case REPAINT_TIMER:
            // Timers repeat until killed, so this one and the refresh timer stop themselves to
            // fire once.
            stopTimer(REPAINT_TIMER);
            repaint();
            break;
        case REFRESH_TIMER:
            stopTimer(REFRESH_TIMER);
            // Cleared so that the next posted request can start the timer again.
            refreshPending_ = false;
            repaint();
            break;
        default:
            break;
    }
}

void BackplotDialog::onCommand(uint32_t id) { runCommand(id); }

// Serves the toolbar and the options menu alike. A case that ends with break goes on to the
// repaint at the bottom; one that returns needs none or has seen to it itself.
void BackplotDialog::runCommand(uint32_t id) {
    BackplotSettings& settings = BackplotSettings::settings;
    switch (id) {
        case GO_TO_START:
        case GO_TO_END:
            if (toolpath_ != nullptr) {
                NCToolpath::Position target;
                // The target is taken out of apply first, and setPosition, which calls apply
                // itself, runs afterwards.
                toolpath_->apply([&](NCToolpath& toolpath) {
                    target = id == GO_TO_START ? toolpath.startPosition() : toolpath.endPosition();
                });
                setPosition(target);
            }
            return;
        case PREVIOUS_MOTION:
        case NEXT_MOTION:
            if (toolpath_ != nullptr) {
                NCToolpath::Position target;
                toolpath_->apply([&](NCToolpath& toolpath) {
                    // A copy is stepped, so that setPosition can still compare it with the
                    // unchanged cursor.
                    target = toolpath.current;
                    if (id == NEXT_MOTION) {
                        toolpath.nextMotion(target);
                    } else {
                        toolpath.previousMotion(target);
                    }
                });
                setPosition(target);
            }
            return;
        case START_ANIMATION:
            playing_ = true;
            // The first tick measures its time from here, not from an earlier run.
            lastTick_ = counterNow();
            startTimer(ANIMATION_TIMER, ANIMATION_PERIOD_MS);
            return;
        case STOP_ANIMATION:
            playing_ = false;
            lastTick_ = 0;
            stopTimer(ANIMATION_TIMER);
            return;
        case OPTIONS:
            showOptionsMenu();
            return;
        case LOOP_ANIMATION:
            settings.loopAnimation = !settings.loopAnimation;
            return;
        case MINIMIZE:
            settings.minimized = !settings.minimized;
            resizeToLayout();
            return;
        case HIGHLIGHT:
            settings.highlight = !settings.highlight;
            break;
        case SHOW_BOUNDING_BOX:
            settings.showBoundingBox = !settings.showBoundingBox;
            break;
        case SHOW_POINTS:
            settings.showPoints = !settings.showPoints;
            break;
        case SHOW_TOOL_AXIS:
            settings.showToolAxis = !settings.showToolAxis;
            break;
        case SHOW_RAPIDS:
            settings.showRapids = !settings.showRapids;
            break;
        case TRANSPARENT_TOOL:
            settings.transparentTool = !settings.transparentTool;
            settings.nextToolRevision();
            // A hidden tool looks the same either way, so the host is spared the redraw.
            if (settings.showTool && toolpath_ != nullptr) {
                repaint();
            }
            return;
        case HOLLOW_TOOL:
        case CUSTOM_TOOL:
        case SHADOW_TOOL: {
            // A reference, so that the three styles share the code that flips the flag.
            bool& flag = id == HOLLOW_TOOL   ? settings.hollowTool
                         : id == CUSTOM_TOOL ? settings.customTool
                                             : settings.shadowTool;
            flag = !flag;
            // Turning a style on also shows the tool, as it could not be seen otherwise. Turning
            // it off leaves the tool as it is.
            if (flag) {
                settings.showTool = true;
            }
            settings.nextToolRevision();
            break;
        }
        case QUALITY_FAST:
        case QUALITY_NORMAL:
        case QUALITY_NICEST:
            // Fast, normal and nicest become 0, 1 and 2. The three command ids must therefore be
            // consecutive, which showOptionsMenu relies on as well.
            settings.quality = static_cast<int32_t>(id - QUALITY_FAST);
            break;
        default:
            return;
    }
    if (toolpath_ != nullptr) {
        repaint();
    }
}

// Builds the menu anew each time, so labels and check marks match the present language and
// settings.
void BackplotDialog::showOptionsMenu() {
    const BackplotSettings& settings = BackplotSettings::settings;
    const ui::MenuHandle menu = ui::createPopupMenu();
    const ui::MenuHandle quality = ui::createPopupMenu();
    auto item = [](ui::MenuHandle into, uint32_t id, const Message& text, bool checked) {
        const std::u16string label = getMessageText(text);
        ui::appendMenu(into, ui::MF_STRING | (checked ? ui::MF_CHECKED : ui::MF_UNCHECKED), id,
                       label.c_str());
    };
    item(menu, LOOP_ANIMATION, MENU_LOOP, settings.loopAnimation);
    item(menu, HIGHLIGHT, MENU_HIGHLIGHT, settings.highlight);
    item(menu, SHOW_BOUNDING_BOX, MENU_BOUNDING_BOX, settings.showBoundingBox);
    item(menu, SHOW_POINTS, MENU_POINTS, settings.showPoints);
    item(menu, SHOW_TOOL_AXIS, MENU_TOOL_AXIS, settings.showToolAxis);
    item(menu, SHOW_RAPIDS, MENU_RAPIDS, settings.showRapids);
    item(menu, TRANSPARENT_TOOL, MENU_TRANSPARENT_TOOL, settings.transparentTool);
    item(menu, HOLLOW_TOOL, MENU_HOLLOW_TOOL, settings.hollowTool);
    item(menu, CUSTOM_TOOL, MENU_CUSTOM_TOOL, settings.customTool);
    // The shadow tool is offered only in beta mode.
    if (Options::options().get(&Options::Values::betaMode)) {
        item(menu, SHADOW_TOOL, MENU_SHADOW_TOOL, settings.shadowTool);
    }
    const Message* qualities[] = {&MENU_FAST, &MENU_NORMAL, &MENU_NICEST};
    for (int32_t i = 0; i < 3; ++i) {
        // A named copy, as the item takes a pointer to its characters, which must last until the
        // item is inserted.
        std::u16string label = getMessageText(*qualities[i]);
        ui::MenuItemInfo info;
        info.mask = ui::MIIM_FTYPE | ui::MIIM_STATE | ui::MIIM_ID | ui::MIIM_STRING;
        info.type = ui::MFT_RADIOCHECK;
        info.state = settings.quality == i ? ui::MFS_CHECKED : 0u;
        info.id = QUALITY_FAST + static_cast<uint32_t>(i);
        info.text = label.data();
        ui::insertMenuItem(quality, static_cast<uint32_t>(i), true, info);
    }
    const std::u16string qualityLabel = getMessageText(MENU_QUALITY);
    // The submenu now belongs to the menu, so destroying the menu below destroys it too.
    ui::appendMenu(menu, ui::MF_POPUP, reinterpret_cast<uintptr_t>(quality), qualityLabel.c_str());
    item(menu, MINIMIZE, MENU_MINIMIZE, settings.minimized);

    // Below the options button, at its left.
    ui::Rect button;
    // Without a button to hang from, the rectangle is folded to the client area's top edge and the
    // menu opens at its upper left corner.
    if (toolBar_.m_hWnd == nullptr || !toolBar_.GetItemRect(static_cast<int32_t>(OPTIONS), button)) {
        ui::getClientRect(m_hWnd, button);
        button.bottom = button.top;
    }
    ui::Point corner{button.left, button.bottom};
    ui::clientToScreen(toolBar_.m_hWnd != nullptr ? toolBar_.m_hWnd : m_hWnd, corner);
    const uint32_t chosen = trackPopupMenu(menu, corner, this);
    ui::destroyMenu(menu);
    // 0 means the menu was left without a choice. The command runs after the menu is destroyed,
    // using only the id.
    if (chosen != 0) {
        runCommand(chosen);
    }
}

void BackplotDialog::onToolSelected() {
    BackplotSettings& settings = BackplotSettings::settings;
    const int32_t selected = tool_.GetCurSel();
    if (selected < 0) {
        return;
    }
    // Entry 0 hides the tool and leaves toolPart as it was; entry 3 stores part 2.
    settings.showTool = selected != 0;
    if (selected != 0) {
        settings.toolPart = selected - 1;
    }
    settings.nextToolRevision();
    if (toolpath_ != nullptr) {
        repaint();
    }
}

void BackplotDialog::onToolpathModeSelected() {
    const int32_t selected = toolpathMode_.GetCurSel();
    if (selected < 0) {
        return;
    }
    BackplotSettings::settings.toolpathMode = selected;
    if (toolpath_ != nullptr) {
        // The cursor is set to its own position again because moveCursor also works out the tail,
        // which a switch to tail mode needs.
        NCToolpath::Position current;
        toolpath_->apply([&](NCToolpath& toolpath) { current = toolpath.current; });
        moveCursor(current);
        repaint();
    }
}

ui::LResult BackplotDialog::onHorizontalScroll(ui::WParam wParam, ui::LParam lParam) {
    // WM_HSCROLL carries the slider's handle in lParam and the scroll code in the low word of
    // wParam.
    const auto control = reinterpret_cast<ui::WindowHandle>(lParam);
    if (control == speedSlider_.m_hWnd) {
        speedSliderMoved();
    } else if (control == position_.m_hWnd) {
        positionSliderMoved(static_cast<int32_t>(ui::loWord(wParam)));
    }
    return 0;
}

void BackplotDialog::speedSliderMoved() {
    const double previous = speed_;
    speed_ = speedOfSliderPosition(speedSlider_.GetPos());
    // At the middle only the timer stops. playing_ stays set, so moving the thumb away resumes the
    // animation.
    if (speed_ == 0) {
        stopTimer(ANIMATION_TIMER);
    } else if (playing_) {
        // The time spent held in the middle is not played at the new speed.
        if (previous == 0) {
            lastTick_ = counterNow();
        }
        startTimer(ANIMATION_TIMER, ANIMATION_PERIOD_MS);
    }
}

void BackplotDialog::positionSliderMoved(int32_t code) {
    if (toolpath_ == nullptr) {
        return;
    }
    BackplotSettings& settings = BackplotSettings::settings;
    // The slider was let go. The animation, if on, goes on from here, with the time held left out.
    if (code == ui::TB_ENDTRACK) {
        settings.dragging = false;
        if (playing_) {
            lastTick_ = counterNow();
            startTimer(ANIMATION_TIMER, ANIMATION_PERIOD_MS);
        }
        return;
    }
    // Runs once per drag, at its first track message: the animation is halted so that it does not
    // pull against the thumb, and a picked position gives way to the cursor.
    if (code == SCROLL_THUMB_TRACK && !settings.dragging) {
        settings.dragging = true;
        stopTimer(ANIMATION_TIMER);
        settings.clearPickedPosition();
    }
    // The slider was moved (dragged, or paged by a click or a key): the cursor follows.
    bool moved = false;
    toolpath_->apply([&](NCToolpath& toolpath) {
        // The reverse of updatePositionSlider: a thumb at a quarter of the range on a length of
        // 100 gives 25.
        const double d = static_cast<double>(position_.GetPos()) * toolpath.length / POSITION_RANGE;
        // Scroll messages that leave the thumb where the cursor already is cause no repaint.
        if (std::abs(d - toolpath.current.distance) > END_TOLERANCE) {
            toolpath.moveTo(d);
            if (settings.toolpathMode == BackplotSettings::MODE_TAIL) {
                toolpath.tailStart =
                    toolpath.locate(toolpath.current.distance - tailLength(toolpath, toolpath.current));
            }
            moved = true;
        }
    });
    if (moved) {
        updateStatus();
        repaint();
    }
}

// Steps a copy of the cursor and takes it over only when there was a motion to go to; the result
// tells which. The slider is set inside apply, texts and repaint follow outside.
bool BackplotDialog::stepMotion(bool forward) {
    if (toolpath_ == nullptr) {
        return false;
    }
    bool stepped = false;
    toolpath_->apply([&](NCToolpath& toolpath) {
        NCToolpath::Position target = toolpath.current;
        stepped = forward ? toolpath.nextMotion(target) : toolpath.previousMotion(target);
        if (stepped) {
            toolpath.current = target;
            if (BackplotSettings::settings.toolpathMode == BackplotSettings::MODE_TAIL) {
                toolpath.tailStart = toolpath.locate(target.distance - tailLength(toolpath, target));
            }
            updatePositionSlider(toolpath);
        }
    });
    if (stepped) {
        updateStatus();
        repaint();
    }
    return stepped;
}

bool BackplotDialog::PreTranslateMessage(ui::Message& message) {
    // Caught before the slider sees the key, which would otherwise move the thumb by its line size
    // of 1, a tiny distance instead of a whole motion.
    if (message.message == ui::WM_KEYDOWN && position_.m_hWnd != nullptr &&
        message.window == position_.m_hWnd &&
        (message.wParam == ui::VK_LEFT || message.wParam == ui::VK_RIGHT)) {
        // One motion back or on; swallowed also when there is none.
        stepMotion(message.wParam == ui::VK_RIGHT);
        return true;
    }
    return mfcutil::widgets::ApplicationDialog::PreTranslateMessage(message);
}

std::optional<std::u16string> BackplotDialog::getToolTipText(int32_t controlId) const {
    if (!toolTipsWanted()) {
        return std::nullopt;
    }
    const Message* text = nullptr;
    switch (static_cast<uint32_t>(controlId)) {
        case GO_TO_START:
            text = &TIP_START;
            break;
        case GO_TO_END:
            text = &TIP_END;
            break;
        case PREVIOUS_MOTION:
            text = &TIP_PREVIOUS;
            break;
        case NEXT_MOTION:
            text = &TIP_NEXT;
            break;
        case START_ANIMATION:
            text = &TIP_PLAY;
            break;
        case STOP_ANIMATION:
            text = &TIP_STOP;
            break;
        // Controls without a tip, the options button among them, leave here before a text is
        // announced.
        default:
            return std::nullopt;
    }
    notifyMessageRequested(text->getId());
    return getMessageText(*text);
}

// Serves the toolbar's buttons and the dialog's own controls; a false result lets the request go
// on to other handlers.
bool BackplotDialog::onToolToolTipText(uint32_t, ui::NotifyHeader* header, ui::LResult* result) {
    *result = 0;
    return answerToolTip(header, getToolTipText(ui::toolTipControlId(header)));
}

// Two frames in the dialog's template serve as rulers for the full and the minimized layout.
int32_t BackplotDialog::frameHeight() const {
    ui::Rect frame;
    ui::getWindowRect(getItemHandle(BackplotSettings::settings.minimized ? MINIMIZED_FRAME : FULL_FRAME),
                      frame);
    return frame.height();
}

void BackplotDialog::resizeToLayout() {
    if (m_hWnd == nullptr) {
        return;
    }
    // The window keeps its width and takes the height of the layout's frame.
    ui::Rect window;
    ui::Rect client;
    ui::getWindowRect(m_hWnd, window);
    ui::getClientRect(m_hWnd, client);
    // The height taken by the caption and borders: a window of 330 with a client area of 300 gives
    // 30, so a frame of 200 needs a window of 230.
    const int32_t border = window.height() - client.height();
    ui::setWindowPos(m_hWnd, nullptr, 0, 0, window.width(), frameHeight() + border,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void BackplotDialog::onToolBarDropDown(ui::NotifyHeader*, ui::LResult* result) {
    // The arrow opens the same menu as the button's own command.
    showOptionsMenu();
    *result = ui::TBDDRET_DEFAULT;
}

ui::LResult BackplotDialog::onGetMinMaxInfo(ui::WParam, ui::LParam lParam) {
    auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam);
    // Windows asks for these limits while the window is still being made, before its controls
    // exist, so a missing frame leaves the defaults.
    if (info == nullptr || m_hWnd == nullptr || getItemHandle(FULL_FRAME) == nullptr) {
        return 0;
    }
    // The panel only grows in width: no narrower than the position slider
    // was made, and as high as the layout's frame.
    ui::Rect window;
    ui::Rect client;
    ui::getWindowRect(m_hWnd, window);
    ui::getClientRect(m_hWnd, client);
    const int32_t height = frameHeight() + window.height() - client.height();
    // Smallest and largest height are equal, which fixes the height; the largest width is left as
    // the system set it.
    info->minTrackSize = {minimumWidth_ + window.width() - client.width(), height};
    info->maxTrackSize.y = height;
    return 0;
}

void BackplotDialog::OnSize(uint32_t, int32_t cx, int32_t) {
    // The toolbar and the position slider take the client's width.
    for (const ui::WindowHandle control : {toolBar_.m_hWnd, position_.m_hWnd}) {
        // A resize can arrive before the toolbar or slider has a window.
        if (control == nullptr) {
            continue;
        }
        ui::Rect rect;
        ui::getWindowRect(control, rect);
        ui::Point corner{rect.left, rect.top};
        ui::mapWindowPoints(nullptr, m_hWnd, &corner, 1);
        // Stretches the control from its left edge to the client's right edge: a client width of
        // 400 and a left edge of 10 give 390. The maximum keeps a very narrow client from giving a
        // negative width.
        ui::setWindowPos(control, nullptr, corner.x, corner.y, std::max(cx - corner.x, 0), rect.height(),
                         ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    }
}

void BackplotDialog::OnCancel() {
    // Switched off before the repaint, so that the host's redraw already leaves the toolpath out.
    BackplotSettings::settings.showToolpath = false;
    if (toolpath_ != nullptr) {
        repaint();
    }
    ShowWindow(ui::SW_HIDE);
    // The placement is saved while the window still exists, before the base class closes the
    // dialog.
    savePlacement();
    postEscapeToMainWindow();
    mfcutil::widgets::ApplicationDialog::OnCancel();
}

// The drawing is in the host's graphics, so a repaint asks the host and does not redraw the panel.
void BackplotDialog::repaint() { MasterCam::repaintGraphics(); }

void BackplotDialog::startTimer(uintptr_t id, uint32_t milliseconds) {
    // Starting a timer that is already running simply restarts it, so callers need not stop it
    // first.
    if (m_hWnd != nullptr) {
        ui::setTimer(m_hWnd, id, milliseconds);
    }
}

void BackplotDialog::stopTimer(uintptr_t id) {
    // Killing a timer that is not running does no harm, so callers do not check.
    if (m_hWnd != nullptr) {
        ui::killTimer(m_hWnd, id);
    }
}

}  // namespace panels
