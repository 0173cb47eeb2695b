/*
 * Plays the host's user interface from queues: tests push events, picks, selections and wait
 * actions through the control functions, and the interactive calls take them from the front, one
 * answer per call. An empty queue counts as the user escaping or selecting nothing, so no call
 * blocks. Each function locks the host and works on one shared SessionArea; prompts and drawing
 * calls leave only a line in the call log. The main window is real: its procedure collects key
 * presses, which get_event delivers ahead of queued events.
 */
#include "standins/mastercam/Session.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Threads.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Windows.h"
#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/SessionControl.h"

namespace mastercam {

namespace ui = platform::ui;

namespace {

// The interface's state and what the user does next; not part of a part file.
class SessionArea final : public HostArea {
public:
    std::u16string statusBar;
    std::vector<std::u16string> prompt;
    std::deque<MCEvent> events;
    // Run in order by get_event, each one removed before it runs.
    std::deque<std::function<void()>> waitActions;
    // A nullopt entry is an escape that uses up its turn, so a test can put an escape between two
    // points.
    std::deque<std::optional<std::array<double, 3>>> picks;
    // Node pointers as the test gave them; nextSelection looks each one up again, since an entity
    // may be gone by then.
    std::deque<std::vector<DB_LIST_ENT*>> selections;
    int repaints = 0;
    double screenUnit[2] = {0.01, 0.01};
    // Constructing the frame makes its window, so the window first belongs to whichever thread
    // creates this area.
    std::unique_ptr<CMainFrame> mainFrame = std::make_unique<CMainFrame>();
    std::u16string geometryFile;
    int postMode = 0;

    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
    bool inPartFile() const override { return false; }
    void partFileLoaded(const std::string& path) override {
        geometryFile = utf8ToUtf16(path);
        selections.clear();  // they name entities of the part that was replaced
    }
};

MCHOST_REGISTER_AREA(SessionArea, "session", 30)

constexpr int32_t SELECTED_BIT = 4;
constexpr uintptr_t VK_ESCAPE = 0x1B;

std::u16string text(const char16_t* value) { return value != nullptr ? value : u""; }

std::string narrow(const char16_t* value) {
    std::u16string wide = text(value);
    return utf16ToUtf8(wide.c_str(), wide.size() + 1);
}

// As std::to_string writes it in the C locale ("%f"), whatever the process's locale.
std::string realText(double value) {
    // Room for the longest result: a sign, 309 digits, the point and 6 decimals make 317
    // characters. 1.5 is written as "1.500000".
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr);
}

std::string pointText(const double p[3]) {
    // Keeps a null point visible in the log instead of reading through it.
    if (p == nullptr) {
        return "()";
    }
    return "(" + realText(p[0]) + ", " + realText(p[1]) + ", " + realText(p[2]) + ")";
}

// The user's next selection: the queued live entities of the kinds offered,
// each marked selected.
std::vector<DB_LIST_ENT*> nextSelection(Host& host, int32_t mask) {
    auto& selections = host.area<SessionArea>().selections;
    std::vector<DB_LIST_ENT*> chosen;
    if (selections.empty()) {
        return chosen;
    }
    EntityDatabase& entities = host.area<EntityDatabase>();
    for (DB_LIST_ENT* eptr : selections.front()) {
        DB_LIST_ENT* node = entities.find(eptr);
        // A kind is a bit, so one mask can offer several kinds; entities of other kinds are passed
        // over and keep their sel word.
        if (node != nullptr && (node->record.id & mask) != 0) {
            node->record.sel |= SELECTED_BIT;
            chosen.push_back(node);
        }
    }
    // The whole entry is used up even when nothing in it matched, so the next call sees the next
    // queued selection.
    selections.pop_front();
    return chosen;
}

}  // namespace

void UpdateStatusBarText(const char16_t* value) {
    HostLock host;
    host->area<SessionArea>().statusBar = text(value);
}

void cleartextall() {
    HostLock host;
    host->area<SessionArea>().prompt.clear();
}

void write_str(const char16_t* value) {
    HostLock host;
    auto& prompt = host->area<SessionArea>().prompt;
    // After cleartextall there is no line to append to, so the first write starts one.
    if (prompt.empty()) {
        prompt.emplace_back();
    }
    prompt.back() += text(value);
}

void write_nl() {
    HostLock host;
    // On an empty prompt this only creates the first line: write_nl then write_str("a") gives one
    // line, while "a", write_nl, "b" gives two.
    host->area<SessionArea>().prompt.emplace_back();
}

int get_event(const char16_t* prompt, MCEvent* event, int, int, int) {
    // The user's actions in other windows while the host waits, each run
    // without the host's lock (they call the host themselves).
    for (;;) {
        std::function<void()> action;
        {
            HostLock host;
            auto& actions = host->area<SessionArea>().waitActions;
            if (actions.empty()) {
                // Leaves the outer loop. The queue is tested afresh on every pass, so an action
                // queued by a running action also runs before this wait ends.
                break;
            }
            // Taken out and popped under the lock, so the action no longer depends on the queue
            // when it runs and may add to it.
            action = std::move(actions.front());
            actions.pop_front();
        }
        action();
    }
    // While the host waits its thread's messages are delivered: the keys
    // posted to the main window reach it past the add-in's filters.
    ui::pumpPending();
    // Locked again only after the pump, because delivered messages can run code that calls the
    // host.
    HostLock host;
    host->logCall("get_event \"" + narrow(prompt) + "\"");
    auto& events = host->area<SessionArea>().events;
    MCEvent next{};
    int answer = 0;
    const uintptr_t key =
        host->area<SessionArea>().mainFrame ? host->area<SessionArea>().mainFrame->TakeKey() : 0;
    // A pressed key wins over a queued event, which then stays for the next call. Escape also uses
    // up its key but answers 0 with the event zeroed, leaving the queue untouched.
    if (key != 0) {
        if (key != VK_ESCAPE) {
            next = MCEvent{1, static_cast<int32_t>(key), {0, 0, 0}};
            answer = 1;
        }
    } else if (!events.empty()) {
        next = events.front();
        events.pop_front();
        answer = 1;
    }
    if (event != nullptr) {
        *event = next;
    }
    return answer;
}

bool point_proc(const char16_t* prompt, double point[3]) {
    HostLock host;
    host->logCall("point_proc \"" + narrow(prompt) + "\"");
    auto& picks = host->area<SessionArea>().picks;
    if (picks.empty()) {
        return false;
    }
    std::optional<std::array<double, 3>> pick = picks.front();
    // The pick is spent before the checks, so an escape or a null point uses it up too; the
    // caller's point changes only when the answer is true.
    picks.pop_front();
    if (!pick || point == nullptr) {
        return false;
    }
    std::copy(pick->begin(), pick->end(), point);
    return true;
}

bool select_ents(const char16_t* prompt, int32_t mask, int mode) {
    HostLock host;
    host->logCall("select_ents \"" + narrow(prompt) + "\" " + std::to_string(mask) + " " +
                  std::to_string(mode));
    // The mode is only logged. The selected bits set by nextSelection are the lasting result; the
    // list itself is dropped.
    return !nextSelection(*host, mask).empty();
}

int SelectEnts(const char16_t* prompt, int32_t mask, int mode, DB_LIST_ENT** out, int capacity) {
    HostLock host;
    host->logCall("SelectEnts \"" + narrow(prompt) + "\" " + std::to_string(mask) + " " +
                  std::to_string(mode));
    std::vector<DB_LIST_ENT*> chosen = nextSelection(*host, mask);
    // Entities beyond the capacity are not reported but stay marked selected: with 3 chosen and a
    // capacity of 2 the answer is 2 and all 3 carry the bit.
    int count = out == nullptr ? 0 : std::min(capacity, static_cast<int>(chosen.size()));
    // The count is clamped because a negative capacity would come through min; at 0 nothing is
    // copied, so a null out is never written.
    std::copy_n(chosen.begin(), std::max(count, 0), out);
    return std::max(count, 0);
}

void set_clr_sel_bits(int32_t setA, int32_t clearA, int32_t setB, int32_t clearB, int32_t mask, bool a,
                      bool b) {
    HostLock host;
    host->logCall("set_clr_sel_bits " + std::to_string(setA) + " " + std::to_string(clearA) + " " +
                  std::to_string(setB) + " " + std::to_string(clearB) + " " + std::to_string(mask) + " " +
                  std::to_string(a ? 1 : 0) + " " + std::to_string(b ? 1 : 0));
    EntityDatabase& entities = host->area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        ent& record = node->record;
        if ((record.flags & ENT_LIVE) != 0 && (record.id & mask) != 0) {
            // Setting comes before clearing, so a bit named in both ends up cleared: sel 1 with
            // setA 4 and clearA 5 gives 0.
            record.sel = (record.sel | setA) & ~clearA;
            record.sel_b = (record.sel_b | setB) & ~clearB;
        }
    }
}

void repaint_graphics() {
    HostLock host;
    ++host->area<SessionArea>().repaints;
}

// Either output may be null. With the default unit of 0.01, x 100 and y 50 give u 1.0 and v -0.5.
void scrn_to_uu(int x, int y, double* u, double* v) {
    HostLock host;
    const double* unit = host->area<SessionArea>().screenUnit;
    if (u != nullptr) {
        *u = x * unit[0];
    }
    if (v != nullptr) {
        *v = -y * unit[1];  // screen rows grow downwards
    }
}

void drw_3d_arc(const arc_3d* arc, int32_t colour, int32_t mode) {
    HostLock host;
    // Only points 0 and 2 are logged; the point between them, the values and the flag do not show
    // in the log.
    host->logCall(
        "drw_3d_arc " +
        (arc != nullptr ? pointText(arc->points[0]) + " " + pointText(arc->points[2]) : std::string("()")) +
        " " + std::to_string(colour) + " " + std::to_string(mode));
}

void drw_3d_line(const double start[3], const double end[3], int32_t colour) {
    HostLock host;
    host->logCall("drw_3d_line " + pointText(start) + " " + pointText(end) + " " + std::to_string(colour));
}

void draw_plane(const double first[3], const double second[3]) {
    HostLock host;
    host->logCall("draw_plane " + pointText(first) + " " + pointText(second));
}

void draw_3d_point(const double point[3], int32_t colour) {
    HostLock host;
    host->logCall("draw_3d_point " + pointText(point) + " " + std::to_string(colour));
}

namespace {

constexpr char16_t kMainFrameClass[] = u"HostMainFrame";

}  // namespace

CMainFrame::CMainFrame() { MakeWindow(); }

CMainFrame::~CMainFrame() { ReleaseWindow(); }

void CMainFrame::MakeWindow() {
    // A window is kept only when it still exists and belongs to the calling thread, since a thread
    // receives messages just for its own windows.
    if (m_hWnd != nullptr && ui::isWindow(m_hWnd) &&
        ui::getWindowThreadId(m_hWnd) == platform::currentThreadId()) {
        return;
    }
    if (m_hWnd != nullptr && ui::isWindow(m_hWnd)) {
        ui::setWindowLongPtr(m_hWnd, ui::GWLP_USERDATA, 0);  // its thread keeps it, without this object
    }
    // A function-local static, so the class is registered once in the process however many frames
    // are made.
    static const bool registered = ui::registerClass(kMainFrameClass, &CMainFrame::procedure);
    (void)registered;
    const ui::Rect area = ui::getWorkArea();
    m_hWnd = ui::createWindow(0, kMainFrameClass, u"Mastercam", ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE,
                              area.left, area.top, area.width(), area.height(), nullptr, 0);
    // Keys typed into the previous window must not be answered as keys of the new one.
    keys_.clear();
    if (m_hWnd != nullptr) {
        // The procedure finds its object through this slot; a key that arrives while the slot is
        // empty is dropped.
        ui::setWindowLongPtr(m_hWnd, ui::GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    }
}

void CMainFrame::ReleaseWindow() {
    if (m_hWnd == nullptr || !ui::isWindow(m_hWnd)) {
        return;
    }
    // Cleared before the window goes, and also when it is left to another thread, so that the
    // procedure cannot reach a destroyed frame.
    ui::setWindowLongPtr(m_hWnd, ui::GWLP_USERDATA, 0);
    // Only its own thread may destroy it; on another the window goes with that thread.
    if (ui::getWindowThreadId(m_hWnd) == platform::currentThreadId()) {
        ui::destroyWindow(m_hWnd);
        // Forgotten only when destroyed here; a window of another thread keeps its handle in
        // m_hWnd.
        m_hWnd = nullptr;
    }
}

uintptr_t CMainFrame::TakeKey() {
    if (keys_.empty()) {
        return 0;
    }
    const uintptr_t key = keys_.front();
    keys_.pop_front();
    return key;
}

ui::LResult CMainFrame::procedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam,
                                  ui::LParam lParam) {
    if (message == ui::WM_KEYDOWN) {
        // Called by the window system on the window's own thread, as during get_event's pump. The
        // key counts as handled even when no frame is attached.
        if (auto* frame = reinterpret_cast<CMainFrame*>(ui::getWindowLongPtr(window, ui::GWLP_USERDATA))) {
            frame->keys_.push_back(wParam);
        }
        return 0;
    }
    return ui::defWindowProcedure(window, message, wParam, lParam);
}

CMainFrame* get_MainFrame() {
    HostLock host;
    // The area keeps ownership; the pointer ends when setMainFrame(false) removes the frame.
    return host->area<SessionArea>().mainFrame.get();
}

const char16_t* geo_filename() {
    HostLock host;
    // Points into the stored string, so it holds only until the next part file load or
    // setGeometryFileName; callers that need it longer must copy it.
    return host->area<SessionArea>().geometryFile.c_str();
}

int post_mode() {
    HostLock host;
    return host->area<SessionArea>().postMode;
}

namespace control {

std::u16string statusBarText() {
    HostLock host;
    // Returned as a copy, which stays valid once the lock is released.
    return host->area<SessionArea>().statusBar;
}

std::vector<std::u16string> promptLines() {
    HostLock host;
    return host->area<SessionArea>().prompt;
}

void queueEvent(int32_t kind, int32_t key) {
    HostLock host;
    // The point is zero, so a queued click carries no position.
    host->area<SessionArea>().events.push_back(MCEvent{kind, key, {0, 0, 0}});
}

void queueWaitAction(std::function<void()> action) {
    HostLock host;
    host->area<SessionArea>().waitActions.push_back(std::move(action));
}

void queuePick(std::optional<std::array<double, 3>> point) {
    HostLock host;
    host->area<SessionArea>().picks.push_back(point);
}

void queueSelection(std::vector<DB_LIST_ENT*> entities) {
    HostLock host;
    host->area<SessionArea>().selections.push_back(std::move(entities));
}

bool setSelectionBits(DB_LIST_ENT* eptr, int32_t sel, int32_t selB) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(eptr);
    if (node == nullptr) {
        return false;
    }
    // Replaces both words whole, unlike set_clr_sel_bits, which changes single bits.
    node->record.sel = sel;
    node->record.sel_b = selB;
    return true;
}

int repaintCount() {
    HostLock host;
    return host->area<SessionArea>().repaints;
}

void setScreenUnitSize(double u, double v) {
    HostLock host;
    host->area<SessionArea>().screenUnit[0] = u;
    host->area<SessionArea>().screenUnit[1] = v;
}

void setMainFrame(bool exists) {
    HostLock host;
    auto& frame = host->area<SessionArea>().mainFrame;
    // Removing the frame runs its destructor and so releases the window. Asking for a frame that
    // already exists keeps it together with its waiting keys; a new one gets its window on the
    // calling thread.
    if (!exists) {
        frame.reset();
    } else if (!frame) {
        frame = std::make_unique<CMainFrame>();
    }
}

void setGeometryFileName(const std::u16string& path) {
    HostLock host;
    // Holds until a part file is loaded, which puts its own path here.
    host->area<SessionArea>().geometryFile = path;
}

void setPostMode(int mode) {
    HostLock host;
    host->area<SessionArea>().postMode = mode;
}

}  // namespace control

}  // namespace mastercam
