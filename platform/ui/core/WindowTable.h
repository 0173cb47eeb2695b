#pragma once
// Inside the window system: the records behind window handles, the queue and
// input state of each thread, and the one lock that guards the window tree.
// Not for callers outside platform/ui.
//
// Locking: the table lock guards every window record and the tree. It is never
// held while a window procedure, hook or timer procedure runs, so anything may
// be called from those; after such a call a window may be gone, so its handle
// is looked up again. A thread queue's own lock guards what other threads hand
// it (posted and sent messages, the quit flag); it may be taken inside the
// table lock, never the other way round. Timers, focus, activation, capture,
// hooks and filters belong to the queue's thread alone and need no lock.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/HandleTable.h"
#include "platform/ui/core/Types.h"

namespace platform::ui::detail {

struct ThreadQueue;

struct WindowClass {
    std::u16string name;
    WindowProcedure procedure = nullptr;
    uint32_t style = 0;
    int32_t windowExtra = 0;
};

struct Window {
    WindowHandle handle = nullptr;
    const WindowClass* windowClass = nullptr;
    std::shared_ptr<ThreadQueue> queue;
    uint32_t threadId = 0;
    WindowProcedure procedure = nullptr;
    std::u16string text;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    intptr_t id = 0;
    intptr_t userData = 0;
    Window* parent = nullptr;  // the desktop for top-level windows
    WindowHandle owner = nullptr;
    // How many windows name this one as their owner.
    uint32_t ownedCount = 0;
    // Children in z-order, first on top.
    Window* firstChild = nullptr;
    Window* lastChild = nullptr;
    Window* next = nullptr;
    Window* previous = nullptr;
    // Relative to the parent's client area (the screen for top-level windows).
    Rect rect;
    // Widths of the non-client frame: left, top, right, bottom.
    Rect frame;
    std::vector<std::pair<std::u16string, void*>> properties;
    std::vector<uint8_t> extra;
    Rect normalRect;
    Point minPosition{-1, -1};
    Point maxPosition{-1, -1};
    uint32_t placementFlags = 0;
    void* bigIcon = nullptr;
    // What WM_SETFONT gave it (the window system keeps it for every window).
    void* font = nullptr;
    void* smallIcon = nullptr;
    bool destroying = false;
    // Hidden because its owner was minimised; shown again when the owner is restored.
    bool hiddenWithOwner = false;
    // Not painted since it was made or last invalidated (Paint.h).
    bool needsPaint = true;

    bool isChild() const { return (style & 0x40000000u) != 0; }
};

struct SentMessage {
    Message message;
    LResult result = 0;
    // 0 waiting, 1 answered, 2 failed (window gone or its thread ended).
    std::atomic<int> state{0};
    std::shared_ptr<ThreadQueue> sender;
};

struct Timer {
    WindowHandle window = nullptr;
    uintptr_t id = 0;
    uint32_t interval = 0;
    uint64_t due = 0;
    TimerProcedure procedure = nullptr;
    uint64_t serial = 0;
};

struct Hook {
    uintptr_t id = 0;
    int type = 0;
    HookProcedure procedure = nullptr;
};

struct ThreadQueue {
    explicit ThreadQueue(uint32_t thread);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    const uint32_t threadId;
    // Set when another thread hands this one something; auto-reset.
    NativeHandle wake = nullptr;

    // Guarded by `lock`.
    std::mutex lock;
    std::deque<Message> posted;
    // Keyboard and mouse input: read after posted messages, so characters
    // that translation posts come before the next key.
    std::deque<Message> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quit = false;
    int quitCode = 0;
    bool dead = false;

    // The queue's own thread only.
    std::vector<Timer> timers;
    uint64_t timerSerial = 0;
    uintptr_t nextThreadTimerId = 0x7FFF;
    WindowHandle focus = nullptr;
    // The window that last received WM_SETFOCUS and no WM_KILLFOCUS since.
    WindowHandle focusAnnounced = nullptr;
    uint64_t focusGeneration = 0;
    WindowHandle active = nullptr;
    WindowHandle capture = nullptr;
    std::vector<Hook> hooks;
    int hookDepth[16] = {};
    std::vector<std::pair<uintptr_t, std::function<bool(Message&)>>> filters;
    uintptr_t nextFilterId = 1;
    uint32_t lastMessageTime = 0;
    Point lastMessagePoint;
    // Double-click detection.
    uint32_t lastClickMessage = 0;
    WindowHandle lastClickWindow = nullptr;
    uint64_t lastClickTime = 0;
    Point lastClickPoint;
};

// The table lock.
std::unique_lock<std::mutex> lockTable();

// The calling thread's queue, made on first use.
ThreadQueue& currentQueue();
std::shared_ptr<ThreadQueue> currentQueueShared();
// The queue of a live thread that has one, or null. Under the table lock.
std::shared_ptr<ThreadQueue> findQueue(uint32_t threadId);
// The calling thread's id.
uint32_t currentThread();

// Under the table lock: the record of a handle, or null.
Window* lookup(WindowHandle handle);
// Under the table lock: the record, or null with kErrorInvalidWindowHandle.
Window* lookupOrFail(WindowHandle handle);
// Under the table lock: the root of all top-level windows.
Window* desktop();
// Under the table lock: adds a record, gives it its handle, links it last among
// the parent's children.
Window* insertWindow(std::unique_ptr<Window> window, Window* parent);
// Under the table lock: unlinks and frees a record and whatever children it still has.
void removeWindow(Window* window);
// Under the table lock: moves a window in its parent's z-order (kTop, kBottom or after a sibling).
void linkAfter(Window* window, WindowHandle after);
void unlink(Window* window);
// Under the table lock: gives a window another owner, keeping the owners' counts.
void setOwner(Window* window, WindowHandle owner);
// Under the table lock: the class of a name (case-insensitive), or null.
const WindowClass* findClass(std::u16string_view name);
bool addClass(WindowClass windowClass);
bool removeClass(std::u16string_view name);
// Runs `f` on a window's record under the table lock and answers what it
// answers; `fallback`, with kErrorInvalidWindowHandle, for an invalid handle.
template <class R, class F>
R withWindow(WindowHandle handle, R fallback, F&& f) {
    auto guard = lockTable();
    Window* record = lookupOrFail(handle);
    return record != nullptr ? f(*record) : fallback;
}

// Under the table lock: the screen position of a window's client origin.
Point clientOrigin(const Window* window);
// Under the table lock: whether `ancestor` is `window` or above it.
bool isWithin(const Window* window, const Window* ancestor);
// Under the table lock: a subtree in depth-first pre-order.
void collectSubtree(Window* root, std::vector<WindowHandle>& out, bool includeRoot);
// Under the table lock: every live record, for look-ups by thread or owner.
std::vector<Window*> allWindows();

// Calls a window's procedure as a send on its own thread, with the thread's
// WH_CALLWNDPROC hooks. No lock held.
LResult deliver(WindowHandle window, WindowProcedure procedure, uint32_t message, WParam wParam,
                LParam lParam, bool fromThisThread);
// Queues keyboard or mouse input for a window's thread. No lock held.
void postInput(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Moves the key state translation goes by as the thread takes a key message (Input.cpp).
void noteKeyTaken(const Message& message);
// Runs the sends other threads queued for this one. No lock held.
void deliverSentMessages(ThreadQueue& queue);
// Wakes a queue's thread when another thread handed it something.
void wakeQueue(ThreadQueue& queue);

// Timers of the calling thread (Timers.cpp): the earliest due time, and the
// WM_TIMER of a due timer matching a filter.
std::optional<uint64_t> nextTimerDue(ThreadQueue& queue);
bool takeDueTimer(ThreadQueue& queue, WindowHandle filter, uint32_t first, uint32_t last, bool remove,
                  Message& out);
void removeTimersOf(ThreadQueue& queue, WindowHandle window);
// The clock in milliseconds (Clock.cpp); virtual unless real time was chosen.
uint64_t now();
bool realTime();
// Moves virtual time forward to `time` (never back).
void moveVirtualTimeTo(uint64_t time);

// Hooks of the calling thread (Hooks.cpp): runs the chain of a type; 0 when
// there is none.
LResult callHooks(int type, int code, WParam wParam, LParam lParam);
bool hasHooks(int type);

// What the calling thread waits for in one blocking step (Wait.cpp).
enum class WaitOutcome { Input, Timeout, Object, Failed };
struct WaitAnswer {
    WaitOutcome outcome = WaitOutcome::Timeout;
    uint32_t index = 0;
    uint32_t error = 0;
};
// Waits until input is queued for the thread, one of `handles` is signalled,
// or the clock reaches `deadline`; in virtual time an idle thread moves the
// clock to its next timer or the deadline instead of sleeping.
WaitAnswer waitForInput(ThreadQueue& queue, std::optional<uint64_t> deadline, const NativeHandle* handles,
                        uint32_t count);
bool hasInput(ThreadQueue& queue);

// The system's control classes (SystemClasses.cpp).
std::vector<WindowClass> systemClasses();
// The non-client frame widths a style gives (WindowGeometry.cpp).
Rect frameOf(uint32_t style, uint32_t exStyle);
// The window's size limits: the system's, then as its WM_GETMINMAXINFO answers.
MinMaxInfo minMaxInfo(WindowHandle window);
// Whether sizing keeps to those limits: windows with a sizing frame, and
// top-level windows that are not pop-ups.
bool sizeIsLimited(uint32_t style);
// Flags the position change adds when the client area kept its size or place
// (the default procedure then sends no WM_SIZE or WM_MOVE).
inline constexpr uint32_t kNoClientSize = 0x0800;
inline constexpr uint32_t kNoClientMove = 0x1000;
// Under no lock: sets a window's position as setWindowPos does (WindowGeometry.cpp).
bool applyWindowPosition(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t cx,
                         int32_t cy, uint32_t flags);
// Activation (Focus.cpp): makes a top-level window the thread's active one.
bool activate(WindowHandle window, bool mouse, bool setFocusToo);

// Focus bookkeeping when windows go (Focus.cpp). No lock held.
void releaseFocusWithin(WindowHandle window);
void forgetWindow(ThreadQueue& queue, WindowHandle window);

}  // namespace platform::ui::detail
