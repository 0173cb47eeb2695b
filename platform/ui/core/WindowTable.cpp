/*
 * Holds the window system's shared state: window records reached through handles, window classes,
 * and the message queue of each thread. One mutex guards it, and most functions here expect the
 * caller to hold it through lockTable. insertWindow gives a record its slot and handle, lookup
 * turns a handle back into the record, and freeRecord ends both. A thread's queue is created on
 * first use, and when the thread ends its remaining windows are freed.
 */
#include "platform/ui/core/WindowTable.h"

#include <unordered_map>

#include "platform/os/HandleTable.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/Threads.h"
#include "platform/ui/core/Constants.h"

namespace platform::ui {

namespace {
thread_local uint32_t lastError = 0;
}  // namespace

uint32_t getLastError() { return lastError; }
void setLastError(uint32_t error) { lastError = error; }

}  // namespace platform::ui

namespace platform::ui::detail {

namespace {

// Handles carry the slot index in the low 32 bits and the slot's generation
// above, so a handle of a freed slot never names its next occupant.
struct Slot {
    uint32_t generation = 1;
    Window* window = nullptr;
};

struct State {
    std::mutex lock;
    // Records are allocated one by one, so a Window pointer survives growth of this vector, but a
    // reference to a Slot does not.
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    Window* desktop = nullptr;
    // Windows point straight at their class, so each class needs an address that stays put when
    // the vector grows.
    std::vector<std::unique_ptr<WindowClass>> classes;
    // Weak, so the table does not keep the queue of an ended thread alive.
    std::unordered_map<uint32_t, std::weak_ptr<ThreadQueue>> queues;
};

// Never destroyed: threads may still end, and give their windows back, while
// the process exits.
State& state() {
    static State* s = [] {
        auto* created = new State;
        for (WindowClass& c : systemClasses()) {
            created->classes.push_back(std::make_unique<WindowClass>(std::move(c)));
        }
        return created;
    }();
    return *s;
}

// Index 5 with generation 2 gives 0x200000005. Generations start at 1, so the first handle of slot
// 0 is 0x100000000 and not null.
WindowHandle makeHandle(uint32_t index, uint32_t generation) {
    return reinterpret_cast<WindowHandle>((static_cast<uintptr_t>(generation) << 32) | index);
}

uint32_t indexOf(WindowHandle handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) & 0xFFFFFFFFu);
}

uint32_t generationOf(WindowHandle handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 32);
}

// Folds A to Z only; other letters must match exactly.
char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool equalsFolded(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

void freeRecord(State& s, Window* window) {
    // Each call unlinks the child it frees, so firstChild moves on until none is left.
    while (window->firstChild != nullptr) {
        freeRecord(s, window->firstChild);
    }
    setOwner(window, nullptr);
    unlink(window);
    const uint32_t index = indexOf(window->handle);
    s.slots[index].window = nullptr;
    // Raising the generation makes the old handle fail in lookup, even after the slot is used
    // again.
    ++s.slots[index].generation;
    s.freeSlots.push_back(index);
    delete window;
}

// Ends a thread's part in the window system: its windows vanish without
// messages (their procedures cannot run any more), and sends waiting for it fail.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) {
            return;
        }
        std::deque<std::shared_ptr<SentMessage>> pending;
        {
            std::lock_guard<std::mutex> guard(queue->lock);
            queue->dead = true;
            // Pending sends are taken in the same locked step that marks the queue dead, and are
            // answered after the lock is released. The state is stored before the wake-up so that
            // the sender finds it.
            pending.swap(queue->sent);
        }
        for (auto& sent : pending) {
            sent->state.store(2, std::memory_order_release);
            wakeQueue(*sent->sender);
        }
        State& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        std::vector<WindowHandle> owned;
        for (Window* window : allWindows()) {
            if (window->threadId == queue->threadId) {
                owned.push_back(window->handle);
            }
        }
        for (WindowHandle handle : owned) {
            // Freeing a parent frees its children too, so a handle later in the list may already
            // be gone. Pointers kept from the first loop would dangle.
            if (Window* window = lookup(handle)) {
                freeRecord(s, window);
            }
        }
        s.queues.erase(queue->threadId);
    }
};

thread_local QueueHolder holder;

}  // namespace

ThreadQueue::ThreadQueue(uint32_t thread) : threadId(thread), wake(createEvent(false, false)) {}

ThreadQueue::~ThreadQueue() { closeHandle(wake); }

std::unique_lock<std::mutex> lockTable() { return std::unique_lock<std::mutex>(state().lock); }

uint32_t currentThread() { return currentThreadId(); }

std::shared_ptr<ThreadQueue> currentQueueShared() {
    if (!holder.queue) {
        auto queue = std::make_shared<ThreadQueue>(currentThread());
        // Takes the table lock, so a thread's first call must not be made while it holds that
        // lock. Later calls return the stored queue without locking.
        auto guard = lockTable();
        state().queues[queue->threadId] = queue;
        holder.queue = std::move(queue);
    }
    return holder.queue;
}

ThreadQueue& currentQueue() {
    if (!holder.queue) {
        currentQueueShared();
    }
    return *holder.queue;
}

// Needs the table lock. The shared pointer keeps the queue alive after the lock is released; null
// means the thread has no queue or has ended.
std::shared_ptr<ThreadQueue> findQueue(uint32_t threadId) {
    auto found = state().queues.find(threadId);
    return found != state().queues.end() ? found->second.lock() : nullptr;
}

Window* lookup(WindowHandle handle) {
    State& s = state();
    const uint32_t index = indexOf(handle);
    if (handle == nullptr || index >= s.slots.size()) {
        return nullptr;
    }
    const Slot& slot = s.slots[index];
    // A freed slot fails by its generation: handle 0x100000003 names nothing once slot 3 has
    // reached generation 2.
    return slot.generation == generationOf(handle) ? slot.window : nullptr;
}

Window* lookupOrFail(WindowHandle handle) {
    Window* window = lookup(handle);
    if (window == nullptr) {
        setLastError(kErrorInvalidWindowHandle);
    }
    return window;
}

// Creates the record on first use, which changes the table, so even this call needs the lock.
Window* desktop() {
    State& s = state();
    if (s.desktop == nullptr) {
        static const WindowClass desktopClass{u"#32769", nullptr, 0, 0};
        auto record = std::make_unique<Window>();
        record->windowClass = &desktopClass;
        record->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
        s.desktop = insertWindow(std::move(record), nullptr);
    }
    return s.desktop;
}

Window* insertWindow(std::unique_ptr<Window> window, Window* parent) {
    State& s = state();
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    // From here the table owns the record, and freeRecord deletes it.
    Window* record = window.release();
    record->handle = makeHandle(index, s.slots[index].generation);
    s.slots[index].window = record;
    record->parent = parent;
    if (parent != nullptr) {
        // Controls keep their order of creation (their tab order); a new
        // top-level window comes in front of those there.
        linkAfter(record, record->isChild() ? kBottom : kTop);
    }
    return record;
}

void removeWindow(Window* window) { freeRecord(state(), window); }

void setOwner(Window* window, WindowHandle owner) {
    // The old owner may be gone already; its handle then finds nothing and there is no count to
    // lower.
    if (Window* old = lookup(window->owner)) {
        --old->ownedCount;
    }
    window->owner = nullptr;
    if (Window* now = lookup(owner)) {
        ++now->ownedCount;
        window->owner = owner;
    }
}

// The window must be in its parent's list. One without neighbours is taken for the only child, and
// both ends of the list are set to null.
void unlink(Window* window) {
    Window* parent = window->parent;
    if (parent == nullptr) {
        return;
    }
    (window->previous != nullptr ? window->previous->next : parent->firstChild) = window->next;
    (window->next != nullptr ? window->next->previous : parent->lastChild) = window->previous;
    window->next = nullptr;
    window->previous = nullptr;
}

// Expects a window that is not in the list. If `after` is not another child of the same parent, it
// returns with the window still unlinked, which applyWindowPosition checks for.
void linkAfter(Window* window, WindowHandle after) {
    Window* parent = window->parent;
    Window* previous = nullptr;
    if (after == kBottom) {
        previous = parent->lastChild;
    } else if (after != kTop && after != kTopMost && after != kNoTopMost) {
        Window* sibling = lookup(after);
        if (sibling == nullptr || sibling->parent != parent || sibling == window) {
            return;
        }
        previous = sibling;
    }
    if (previous == window) {
        return;
    }
    Window* next = previous != nullptr ? previous->next : parent->firstChild;
    window->previous = previous;
    window->next = next;
    (previous != nullptr ? previous->next : parent->firstChild) = window;
    (next != nullptr ? next->previous : parent->lastChild) = window;
}

const WindowClass* findClass(std::u16string_view name) {
    for (const auto& c : state().classes) {
        if (equalsFolded(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

bool addClass(WindowClass windowClass) {
    // Names differing only in ASCII case are duplicates: "Button" blocks "BUTTON".
    if (findClass(windowClass.name) != nullptr) {
        return false;
    }
    state().classes.push_back(std::make_unique<WindowClass>(std::move(windowClass)));
    return true;
}

bool removeClass(std::u16string_view name) {
    auto& classes = state().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (!equalsFolded((*it)->name, name)) {
            continue;
        }
        for (Window* window : allWindows()) {
            if (window->windowClass == it->get()) {
                // Erasing frees the class, which would leave this window with a dangling pointer.
                return false;  // still in use
            }
        }
        classes.erase(it);
        return true;
    }
    return false;
}

// Sums the offsets up to the desktop: a child at left 10 without a frame, in a top-level window at
// 100 with a border of 4, starts at 114.
Point clientOrigin(const Window* window) {
    Point origin{window->rect.left + window->frame.left, window->rect.top + window->frame.top};
    if (window->parent != nullptr && window->parent != state().desktop) {
        const Point above = clientOrigin(window->parent);
        origin.x += above.x;
        origin.y += above.y;
    }
    return origin;
}

bool isWithin(const Window* window, const Window* ancestor) {
    for (; window != nullptr; window = window->parent) {
        if (window == ancestor) {
            return true;
        }
    }
    return false;
}

// Lists a parent before its children, as handles that can still be checked after the lock is
// released.
void collectSubtree(Window* root, std::vector<WindowHandle>& out, bool includeRoot) {
    if (includeRoot) {
        out.push_back(root->handle);
    }
    for (Window* child = root->firstChild; child != nullptr; child = child->next) {
        collectSubtree(child, out, true);
    }
}

// The order is that of the slots, not the z-order, and the desktop is left out. The pointers hold
// only while the table stays locked.
std::vector<Window*> allWindows() {
    std::vector<Window*> out;
    for (const Slot& slot : state().slots) {
        if (slot.window != nullptr && slot.window != state().desktop) {
            out.push_back(slot.window);
        }
    }
    return out;
}

void wakeQueue(ThreadQueue& queue) { setEvent(queue.wake); }

}  // namespace platform::ui::detail
