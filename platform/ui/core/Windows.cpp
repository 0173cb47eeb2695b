/*
 * Creates, finds, changes and destroys windows on top of the window table. A function takes the
 * table lock for a short block, copies out the handles or values it needs, and lets go before it
 * sends a message, calls a hook or runs a caller's visitor. Afterwards it looks the handle up
 * again, since that call may have destroyed the window. Creation inserts a hidden record first and
 * then walks it through hook and messages; destruction marks the whole subtree, sends WM_DESTROY
 * from the top down, and frees the records from the bottom up.
 */
#include "platform/ui/core/Windows.h"

#include <algorithm>

#include "platform/os/SystemError.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"

namespace platform::ui {

using namespace detail;

namespace {

// Only the 26 ASCII capitals are folded: 'A' (65) becomes 'a' (97), while an accented letter
// matches only itself.
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The sizes are compared first because this form of std::equal reads as many characters from `b`
// as `a` has, and would run past a shorter `b`.
bool sameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// Under the table lock. Climbs until the parent is the desktop, so a top-level window is its own
// root; a window without a parent is answered as it is.
Window* rootOf(Window* window) {
    Window* top = desktop();
    while (window->parent != nullptr && window->parent != top) {
        window = window->parent;
    }
    return window;
}

// Sends WM_PARENTNOTIFY up the chain of parents of a child window.
void notifyParents(WindowHandle child, uint16_t event) {
    WindowHandle parent = nullptr;
    intptr_t id = 0;
    {
        // The lock covers only this look-up. The mutex is not recursive, and the parents'
        // procedures called below may take it themselves.
        auto guard = lockTable();
        Window* record = lookup(child);
        if (record == nullptr || !record->isChild() || (record->exStyle & WS_EX_NOPARENTNOTIFY) != 0) {
            return;
        }
        parent = record->parent->handle;
        // Read once: all the ancestors get the id and handle of the window that started the
        // notice, not those of the window just below them.
        id = record->id;
    }
    while (parent != nullptr) {
        sendMessage(parent, WM_PARENTNOTIFY, makeWParam(event, static_cast<uint16_t>(id)),
                    reinterpret_cast<LParam>(child));
        auto guard = lockTable();
        Window* record = lookup(parent);
        // A parent is told before its own style is checked. With button in panel in frame, the
        // panel and then the frame are told, and the frame ends the loop as it is no child. If the
        // panel has WS_EX_NOPARENTNOTIFY, the panel is still told but the frame is not.
        if (record == nullptr || !record->isChild() || (record->exStyle & WS_EX_NOPARENTNOTIFY) != 0) {
            return;
        }
        parent = record->parent->handle;
    }
}

// Works on a list of handles gathered earlier, with no lock held, so `visit` may create or destroy
// windows. Handles that went in the meantime are skipped, and the first false from `visit` ends
// the walk.
void enumerate(std::vector<WindowHandle> list, const std::function<bool(WindowHandle)>& visit) {
    for (WindowHandle handle : list) {
        if (isWindow(handle) && !visit(handle)) {
            return;
        }
    }
}

// Drops a window's queued messages (its own thread's queue). The keys of its
// dropped input still went down or up: the thread's key state takes them, so
// a key released after it closed its window is not left down.
void dropQueued(ThreadQueue& queue, WindowHandle window) {
    std::lock_guard<std::mutex> guard(queue.lock);
    auto mine = [window](const Message& m) { return m.window == window; };
    queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(), mine), queue.posted.end());
    // Must come before the erase below, which loses the messages. Going in queue order matters
    // too: a key down followed by its key up has to end as up.
    for (const Message& message : queue.input) {
        if (mine(message)) {
            noteKeyTaken(message);
        }
    }
    queue.input.erase(std::remove_if(queue.input.begin(), queue.input.end(), mine), queue.input.end());
}

// The last steps of a window: WM_NCDESTROY to its children and then itself,
// each record freed after its message.
void finalDestroy(WindowHandle handle) {
    // The handles are copied first because each recursive call frees its child's record, and the
    // `next` links with it.
    std::vector<WindowHandle> children;
    {
        auto guard = lockTable();
        Window* record = lookup(handle);
        if (record == nullptr) {
            return;
        }
        for (Window* child = record->firstChild; child != nullptr; child = child->next) {
            children.push_back(child->handle);
        }
    }
    // Depth first: for a window P with children A and B, where A has a child A1, the order is A1,
    // A, B, P.
    for (WindowHandle child : children) {
        finalDestroy(child);
    }
    // Sent while the record is still in the table, so the procedure can still reach its
    // properties, user data and extra bytes.
    sendMessage(handle, WM_NCDESTROY);
    ThreadQueue& queue = currentQueue();
    // The clean-up follows WM_NCDESTROY so that timers set and messages posted by its handler go
    // as well. It works on the calling thread's queue, so this has to run on the window's own
    // thread; destroyWindow checks that for the window it is given.
    removeTimersOf(queue, handle);
    dropQueued(queue, handle);
    forgetWindow(queue, handle);
    auto guard = lockTable();
    if (Window* record = lookup(handle)) {
        record->properties.clear();
        removeWindow(record);
    }
}

}  // namespace

bool registerClass(std::u16string_view name, WindowProcedure procedure, uint32_t classStyle,
                   int32_t windowExtra) {
    // A negative extra size must not get through: createWindow casts it to size_t, where -1 would
    // become an enormous allocation.
    if (name.empty() || procedure == nullptr || windowExtra < 0) {
        setLastError(kErrorInvalidParameter);
        return false;
    }
    auto guard = lockTable();
    if (!addClass(WindowClass{std::u16string(name), procedure, classStyle, windowExtra})) {
        setLastError(kErrorClassAlreadyExists);
        return false;
    }
    return true;
}

bool unregisterClass(std::u16string_view name) {
    auto guard = lockTable();
    if (!removeClass(name)) {
        setLastError(kErrorCannotFindWindowClass);
        return false;
    }
    return true;
}

bool isClassRegistered(std::u16string_view name) {
    auto guard = lockTable();
    return findClass(name) != nullptr;
}

// The record goes into the table before any hook or message, so the handle already works inside
// them. From then on any step may refuse the window or destroy it, which is why the handle is
// looked up after the calls. Null is answered when creation fails or the window did not survive
// it.
WindowHandle createWindow(uint32_t exStyle, std::u16string_view className, std::u16string_view name,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          WindowHandle parent, intptr_t menuOrId, void* createParams) {
    std::shared_ptr<ThreadQueue> queue = currentQueueShared();
    const bool child = (style & WS_CHILD) != 0;
    const bool visible = (style & WS_VISIBLE) != 0;
    CreateParameters parameters;
    WindowHandle handle = nullptr;
    {
        auto guard = lockTable();
        const WindowClass* windowClass = findClass(className);
        if (windowClass == nullptr) {
            setLastError(kErrorCannotFindWindowClass);
            return nullptr;
        }
        Window* parentRecord = nullptr;
        if (parent != nullptr) {
            parentRecord = lookupOrFail(parent);
            if (parentRecord == nullptr) {
                return nullptr;
            }
        } else if (child) {
            // A child needs a parent; a top-level window may go without, and then has no owner.
            setLastError(kErrorTopLevelWithChildStyle);
            return nullptr;
        }
        auto record = std::make_unique<Window>();
        record->windowClass = windowClass;
        record->procedure = windowClass->procedure;
        record->queue = queue;
        record->threadId = queue->threadId;
        // Changes the local `style`, so the added bits also reach the creation parameters and the
        // size-limit check below.
        if (!child && (style & WS_POPUP) == 0) {
            style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows always have a caption
        }
        // The record starts hidden even if WS_VISIBLE was asked for; `visible` remembers the wish
        // and showWindow carries it out at the end. The creation parameters still carry the flag.
        record->style = style & ~WS_VISIBLE;
        record->exStyle = exStyle;
        // For a top-level window the argument is not an id. It is passed on in the creation
        // parameters only, and the id stays 0.
        record->id = child ? menuOrId : 0;
        // These zeroed bytes are what getWindowLongPtr and setWindowLongPtr reach with an index of
        // 0 or more; their size is fixed here.
        record->extra.assign(static_cast<size_t>(windowClass->windowExtra), 0);
        // Only `x` is tested: CW_USEDEFAULT there puts the window at 0,0 whatever `y` says. The
        // width below decides for the height in the same way.
        if (!child && x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (!child && width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        // A negative size counts as zero, so x = 10 with width = -5 gives left = right = 10 and
        // not an inverted rectangle.
        record->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        record->normalRect = record->rect;
        // A top-level window hangs under the desktop even when a parent was given; that parent
        // only decides its owner.
        Window* under = desktop();
        if (child) {
            under = parentRecord;
        }
        Window* inserted = insertWindow(std::move(record), under);
        // The owner is the top-level window around the given parent: a dialog made with a button
        // as its parent is owned by the button's frame.
        if (!child && parentRecord != nullptr) {
            setOwner(inserted, rootOf(parentRecord)->handle);
        }
        handle = inserted->handle;
        parameters = CreateParameters{createParams, menuOrId, parent,    height, width, y, x,
                                      style,        name,     className, exStyle};
    }
    // Undoes a creation that was refused before WM_CREATE, without sending WM_DESTROY. `announce`
    // says whether the window's procedure has seen WM_NCCREATE and so is owed a WM_NCDESTROY. The
    // record is looked up afresh, as it may be gone already.
    auto fail = [&](bool announce) -> WindowHandle {
        if (announce) {
            sendMessage(handle, WM_NCDESTROY);
        }
        auto guard = lockTable();
        if (Window* record = lookup(handle)) {
            removeWindow(record);
        }
        return nullptr;
    };
    CbtCreateWindow cbt{&parameters, kBottom};
    // Any non-zero answer from the hook chain refuses the window. It has had no creation message
    // yet, so it is removed silently.
    if (callHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WParam>(handle), reinterpret_cast<LParam>(&cbt)) !=
        0) {
        return fail(false);
    }
    auto params = reinterpret_cast<LParam>(&parameters);
    if (!child) {
        // A window that keeps to size limits is made within them.
        const MinMaxInfo limits = minMaxInfo(handle);
        if (sizeIsLimited(style)) {
            auto guard = lockTable();
            if (Window* record = lookup(handle)) {
                // std::clamp needs an upper bound no lower than the lower one, so the minimum wins
                // if the two cross. With a minimum of 200 and a maximum of 100, both bounds are
                // 200 and a width of 150 becomes 200.
                const int32_t limitedWidth =
                    std::clamp(record->rect.width(), limits.minTrackSize.x,
                               std::max(limits.minTrackSize.x, limits.maxTrackSize.x));
                const int32_t limitedHeight =
                    std::clamp(record->rect.height(), limits.minTrackSize.y,
                               std::max(limits.minTrackSize.y, limits.maxTrackSize.y));
                record->rect.right = record->rect.left + limitedWidth;
                record->rect.bottom = record->rect.top + limitedHeight;
                record->normalRect = record->rect;
                // The parameters follow the record, so WM_NCCREATE and WM_CREATE report the size
                // the window really has.
                parameters.cx = limitedWidth;
                parameters.cy = limitedHeight;
            }
        }
    }
    // Zero from WM_NCCREATE refuses the window.
    if (sendMessage(handle, WM_NCCREATE, 0, params) == 0) {
        return fail(true);
    }
    Rect client;
    {
        auto guard = lockTable();
        Window* record = lookup(handle);
        if (record == nullptr) {
            return nullptr;
        }
        // WM_NCCALCSIZE gets the whole window rectangle and shrinks it in place to the client
        // area, still in the parent's coordinates.
        client = record->rect;
    }
    sendMessage(handle, WM_NCCALCSIZE, 0, reinterpret_cast<LParam>(&client));
    {
        auto guard = lockTable();
        Window* record = lookup(handle);
        if (record == nullptr) {
            return nullptr;
        }
        // The frame is what the procedure took off each side. A window from 100 to 500 with a
        // client area from 108 to 492 has 8 on the left and 8 on the right.
        record->frame = {client.left - record->rect.left, client.top - record->rect.top,
                         record->rect.right - client.right, record->rect.bottom - client.bottom};
    }
    // By now the window counts as made, so it goes the full way through destroyWindow, with
    // WM_DESTROY, and not through `fail`.
    if (sendMessage(handle, WM_CREATE, 0, params) == -1) {
        destroyWindow(handle);
        return nullptr;
    }
    sendMessage(handle, WM_SIZE, SIZE_RESTORED,
                makeLParam(static_cast<uint16_t>(client.width()), static_cast<uint16_t>(client.height())));
    // `client` is in the parent's coordinates, so its corner is the client origin WM_MOVE reports:
    // 108 for a window at 100 with a frame of 8.
    sendMessage(handle, WM_MOVE, 0, pointToLParam({client.left, client.top}));
    // Returns at once for a top-level window, or if the handlers above destroyed this one.
    notifyParents(handle, static_cast<uint16_t>(WM_CREATE));
    if (visible && isWindow(handle)) {
        // A child is shown without being activated; a top-level window is shown and activated.
        showWindow(handle, child ? SW_SHOWNA : SW_SHOW);
    }
    // Any of the messages above may have destroyed the window, so the handle is checked once more
    // before it is given out.
    return isWindow(handle) ? handle : nullptr;
}

// Only the window's own thread may destroy it, and the desktop cannot be destroyed. Order: hook,
// marking, owned windows, notice to the parents, focus, WM_DESTROY, and last the freeing of
// records.
bool destroyWindow(WindowHandle handle) {
    std::vector<WindowHandle> owned;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(handle);
        if (record == nullptr || record == desktop()) {
            return false;
        }
        if (record->threadId != currentThread()) {
            setLastError(kErrorAccessDenied);
            return false;
        }
        // A second call during destruction, for instance from the window's own WM_DESTROY handler,
        // reports success and does nothing, so the messages are not sent twice.
        if (record->destroying) {
            return true;
        }
    }
    // Asked before anything has changed, so a non-zero answer leaves the window as it was.
    if (callHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WParam>(handle), 0) != 0) {
        return false;
    }
    std::vector<WindowHandle> subtree;
    {
        auto guard = lockTable();
        Window* record = lookup(handle);
        // The hook may itself have destroyed the window (answer false) or the destruction may
        // already be under way (answer true).
        if (record == nullptr || record->destroying) {
            return record != nullptr;
        }
        // The count spares a scan of the whole table for the common window that owns nothing.
        if (record->ownedCount > 0) {
            for (Window* other : allWindows()) {
                if (other->owner == handle && !other->isChild()) {
                    owned.push_back(other->handle);
                }
            }
        }
        collectSubtree(record, subtree, true);
        // Marking the descendants too makes a destroyWindow on a child, called from a handler, a
        // no-op; the child goes with this subtree. The look-up cannot fail, as the lock has been
        // held since the handles were collected.
        for (WindowHandle h : subtree) {
            lookup(h)->destroying = true;
        }
    }
    // Each owned window gets a full destruction of its own before its owner's WM_DESTROY. If A
    // owns B and B owns C, C goes first, then B, then A.
    for (WindowHandle h : owned) {
        destroyWindow(h);
    }
    // Must come while the record still exists, because the chain of parents is read from it.
    notifyParents(handle, static_cast<uint16_t>(WM_DESTROY));
    {
        auto guard = lockTable();
        if (Window* record = lookup(handle)) {
            record->style &= ~WS_VISIBLE;
        }
    }
    // Done before WM_DESTROY, while the windows losing focus still exist.
    releaseFocusWithin(handle);
    // The list is in pre-order, so a parent gets WM_DESTROY before its children and can still use
    // them in its handler.
    for (WindowHandle h : subtree) {
        if (isWindow(h)) {
            sendMessage(h, WM_DESTROY);
        }
    }
    // Goes the other way, children before parents, and reads the children from the tree again
    // rather than from `subtree`.
    finalDestroy(handle);
    return true;
}

// The desktop does not count as a window here. The answer holds only while the lock is held: a
// window of another thread may go right after.
bool isWindow(WindowHandle window) {
    auto guard = lockTable();
    Window* record = lookup(window);
    return record != nullptr && record != desktop();
}

WindowHandle getParent(WindowHandle window) {
    return withWindow(window, WindowHandle{}, [](Window& record) {
        if (record.isChild()) {
            return record.parent->handle;
        }
        // A pop-up answers its owner. An overlapped window answers null even if it has an owner;
        // getWindow with GW_OWNER tells that one.
        return (record.style & WS_POPUP) != 0 ? record.owner : nullptr;
    });
}

WindowHandle getAncestor(WindowHandle window, uint32_t relation) {
    return withWindow(window, WindowHandle{}, [&](Window& record) -> WindowHandle {
        if (&record == desktop()) {
            return nullptr;
        }
        switch (relation) {
            case GA_PARENT:
                // Unlike getParent, this answers the desktop for a top-level window and never an
                // owner.
                return record.parent != nullptr ? record.parent->handle : nullptr;
            case GA_ROOT:
                return rootOf(&record)->handle;
            case GA_ROOTOWNER: {
                Window* root = rootOf(&record);
                // Climbs from owner to owner until a window has none. The walk relies on owners
                // forming no loop, which setWindowLongPtr checks before it changes one.
                while (Window* owner = lookup(root->owner)) {
                    root = owner;
                }
                return root->handle;
            }
            default:
                return nullptr;
        }
    });
}

bool isChild(WindowHandle parent, WindowHandle window) {
    auto guard = lockTable();
    Window* record = lookup(window);
    Window* above = lookup(parent);
    if (record == nullptr || above == nullptr) {
        return false;
    }
    // Climbs only through windows with the child style, so an owned pop-up is not a child of its
    // owner and a window is not its own child. setParent leaves the style alone, so a window moved
    // without WS_CHILD does not count either.
    for (; record != nullptr && record->isChild(); record = record->parent) {
        if (record->parent == above) {
            return true;
        }
    }
    return false;
}

WindowHandle getWindow(WindowHandle window, uint32_t relation) {
    return withWindow(window, WindowHandle{}, [&](Window& record) -> WindowHandle {
        Window* found = nullptr;
        switch (relation) {
            case GW_HWNDFIRST:
                // First and last come from the parent's list, so a window at that end finds
                // itself. The siblings of a top-level window are the desktop's other children.
                found = record.parent != nullptr ? record.parent->firstChild : nullptr;
                break;
            case GW_HWNDLAST:
                found = record.parent != nullptr ? record.parent->lastChild : nullptr;
                break;
            case GW_HWNDNEXT:
                found = record.next;
                break;
            case GW_HWNDPREV:
                found = record.previous;
                break;
            case GW_OWNER:
                return record.isChild() ? nullptr : record.owner;
            case GW_CHILD:
                found = record.firstChild;
                break;
            default:
                setLastError(kErrorInvalidParameter);
                return nullptr;
        }
        return found != nullptr ? found->handle : nullptr;
    });
}

WindowHandle getTopWindow(WindowHandle parent) {
    // getDesktopWindow has released the table lock before getWindow takes it; calling it with the
    // lock held would deadlock.
    return getWindow(parent != nullptr ? parent : getDesktopWindow(), GW_CHILD);
}

WindowHandle getDesktopWindow() {
    auto guard = lockTable();
    return desktop()->handle;
}

// A null `parent` means the desktop. Answers the former parent, or null on failure. Style, owner
// and rectangle stay as they are, so a window at 10,10 is then at 10,10 in the new parent's client
// area.
WindowHandle setParent(WindowHandle window, WindowHandle parent) {
    auto guard = lockTable();
    Window* record = lookupOrFail(window);
    Window* above = parent != nullptr ? lookupOrFail(parent) : desktop();
    if (record == nullptr || above == nullptr || record == desktop()) {
        return nullptr;
    }
    // Refuses the window itself and its descendants as the new parent; either would make a loop
    // and cut the subtree off from the desktop.
    if (isWithin(above, record)) {
        setLastError(kErrorInvalidParameter);
        return nullptr;
    }
    Window* old = record->parent;
    // Unlinked while `parent` still names the old parent, whose record holds the ends of the
    // sibling list, and only then put on top of the new parent's children.
    unlink(record);
    record->parent = above;
    linkAfter(record, kTop);
    return old != nullptr ? old->handle : nullptr;
}

WindowHandle getDlgItem(WindowHandle parent, intptr_t id) {
    return withWindow(parent, WindowHandle{}, [&](Window& record) -> WindowHandle {
        // Looks at direct children only, from the top of the z-order, so among equal ids the
        // topmost wins.
        for (Window* child = record.firstChild; child != nullptr; child = child->next) {
            if (child->id == id) {
                return child->handle;
            }
        }
        setLastError(kErrorInvalidWindowHandle);
        return nullptr;
    });
}

intptr_t getDlgCtrlId(WindowHandle window) { return getWindowLongPtr(window, GWLP_ID); }

void enumChildWindows(WindowHandle parent, const std::function<bool(WindowHandle)>& visit) {
    std::vector<WindowHandle> list;
    {
        auto guard = lockTable();
        Window* record = parent != nullptr ? lookup(parent) : desktop();
        if (record == nullptr) {
            return;
        }
        // Takes in all depths, each parent ahead of its children, without `parent` itself. For a
        // null `parent` that is the whole tree below the desktop.
        collectSubtree(record, list, false);
    }
    enumerate(std::move(list), visit);
}

void enumWindows(const std::function<bool(WindowHandle)>& visit) { enumThreadWindows(0, visit); }

void enumThreadWindows(uint32_t threadId, const std::function<bool(WindowHandle)>& visit) {
    std::vector<WindowHandle> list;
    {
        auto guard = lockTable();
        for (Window* w = desktop()->firstChild; w != nullptr; w = w->next) {
            // Thread id 0 means no filter, which is how enumWindows gets the top-level windows of
            // all threads.
            if (threadId == 0 || w->threadId == threadId) {
                list.push_back(w->handle);
            }
        }
    }
    enumerate(std::move(list), visit);
}

intptr_t getWindowLongPtr(WindowHandle window, int index) {
    auto guard = lockTable();
    Window* record = lookupOrFail(window);
    if (record == nullptr) {
        return 0;
    }
    switch (index) {
        case GWL_STYLE:
            return record->style;
        case GWL_EXSTYLE:
            return record->exStyle;
        case GWLP_ID:
            return record->id;
        case GWLP_USERDATA:
            return record->userData;
        case GWLP_WNDPROC:
            return reinterpret_cast<intptr_t>(record->procedure);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<intptr_t>(record->isChild() ? record->parent->handle : record->owner);
        case GWLP_HINSTANCE:
            return 0;
        default:
            break;
    }
    // An index that is not a named one is a byte offset into the extra bytes, and the whole value
    // must fit. With 16 extra bytes and an 8-byte intptr_t, 8 is the last valid index; 9 would end
    // at 17. Negative ones are caught first, before the cast turns them into huge numbers.
    if (index < 0 || static_cast<size_t>(index) + sizeof(intptr_t) > record->extra.size()) {
        setLastError(kErrorInvalidIndex);
        return 0;
    }
    intptr_t value = 0;
    // Copied byte by byte because the offset need not be aligned for an intptr_t.
    std::copy_n(record->extra.data() + index, sizeof(value), reinterpret_cast<uint8_t*>(&value));
    return value;
}

intptr_t setWindowLongPtr(WindowHandle window, int index, intptr_t value) {
    // Styles are handled apart because their change sends messages, which must happen without the
    // table lock.
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        StyleChange change;
        {
            auto guard = lockTable();
            Window* record = lookupOrFail(window);
            if (record == nullptr) {
                return 0;
            }
            change.oldStyle = index == GWL_STYLE ? record->style : record->exStyle;
        }
        change.newStyle = static_cast<uint32_t>(value);
        const WParam which = static_cast<WParam>(static_cast<intptr_t>(index));
        // The handler may alter `change.newStyle`; what it leaves there is stored below, not the
        // caller's `value`.
        sendMessage(window, WM_STYLECHANGING, which, reinterpret_cast<LParam>(&change));
        {
            auto guard = lockTable();
            Window* record = lookupOrFail(window);
            // The handler may also have destroyed the window, in which case nothing is stored and
            // WM_STYLECHANGED is not sent.
            if (record == nullptr) {
                return 0;
            }
            (index == GWL_STYLE ? record->style : record->exStyle) = change.newStyle;
        }
        sendMessage(window, WM_STYLECHANGED, which, reinterpret_cast<LParam>(&change));
        return change.oldStyle;
    }
    auto guard = lockTable();
    Window* record = lookupOrFail(window);
    if (record == nullptr) {
        return 0;
    }
    intptr_t old = 0;
    switch (index) {
        case GWLP_ID:
            old = record->id;
            record->id = value;
            return old;
        case GWLP_USERDATA:
            old = record->userData;
            record->userData = value;
            return old;
        case GWLP_WNDPROC:
            // Only the window's own thread may swap the procedure. The old one is returned so that
            // the new one can pass messages on to it.
            if (record->threadId != currentThread()) {
                setLastError(kErrorAccessDenied);
                return 0;
            }
            old = reinterpret_cast<intptr_t>(record->procedure);
            record->procedure = reinterpret_cast<WindowProcedure>(value);
            return old;
        case GWLP_HWNDPARENT:
            // A child's parent is reported but not changed; setParent does that.
            if (record->isChild()) {
                return reinterpret_cast<intptr_t>(record->parent->handle);
            }
            old = reinterpret_cast<intptr_t>(record->owner);
            // An owner may not be owned by the window, at any depth.
            for (Window* above = lookup(reinterpret_cast<WindowHandle>(value)); above != nullptr;
                 above = lookup(above->owner)) {
                // Walks up from the proposed owner. If A owns B, making B the owner of A goes from
                // B to its owner A, meets the record and is refused.
                if (above == record) {
                    setLastError(kErrorInvalidParameter);
                    return 0;
                }
            }
            // Goes through setOwner rather than writing the field, because destroyWindow relies on
            // the owners' counts to find owned windows.
            setOwner(record, reinterpret_cast<WindowHandle>(value));
            return old;
        default:
            break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(intptr_t) > record->extra.size()) {
        setLastError(kErrorInvalidIndex);
        return 0;
    }
    std::copy_n(record->extra.data() + index, sizeof(old), reinterpret_cast<uint8_t*>(&old));
    std::copy_n(reinterpret_cast<const uint8_t*>(&value), sizeof(value), record->extra.data() + index);
    return old;
}

std::u16string getClassName(WindowHandle window) {
    return withWindow(window, std::u16string(), [](Window& record) { return record.windowClass->name; });
}

uint32_t getWindowThreadId(WindowHandle window) {
    return withWindow(window, uint32_t{0}, [](Window& record) { return record.threadId; });
}

bool setWindowText(WindowHandle window, std::u16string_view text) {
    if (!isWindow(window)) {
        setLastError(kErrorInvalidWindowHandle);
        return false;
    }
    // A view need not end in a null character, but WM_SETTEXT passes a bare pointer, so the text
    // is copied into a string that does.
    std::u16string copy(text);
    return sendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::u16string getWindowText(WindowHandle window) {
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return {};
        }
        // A window of another thread is answered from its record, without a message, so the caller
        // does not wait for that thread. The window's own thread asks the procedure, which may
        // keep its text elsewhere.
        if (record->threadId != currentThread()) {
            return record->text;
        }
    }
    const LResult length = sendMessage(window, WM_GETTEXTLENGTH);
    if (length <= 0) {
        return {};
    }
    // One more for the terminator, which WM_GETTEXT counts in the buffer size: a text of 5 gets a
    // buffer of 6 and is cut back to 5 below.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const LResult copied =
        sendMessage(window, WM_GETTEXT, text.size(), reinterpret_cast<LParam>(text.data()));
    // The procedure answers length and text separately and the two may disagree, so the count is
    // kept between 0 and the length first given.
    text.resize(static_cast<size_t>(std::clamp<LResult>(copied, 0, length)));
    return text;
}

int32_t getWindowTextLength(WindowHandle window) {
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr) {
            return 0;
        }
        // Same split as in getWindowText, so length and text come from the same source.
        if (record->threadId != currentThread()) {
            return static_cast<int32_t>(record->text.size());
        }
    }
    return static_cast<int32_t>(sendMessage(window, WM_GETTEXTLENGTH));
}

namespace {

// The property of a name, or the end.
auto findProperty(Window& record, std::u16string_view name) {
    // Names match without regard to ASCII case. The iterator is good only under the table lock and
    // until the list changes.
    return std::find_if(record.properties.begin(), record.properties.end(),
                        [name](const auto& property) { return sameName(property.first, name); });
}

}  // namespace

bool setProp(WindowHandle window, std::u16string_view name, void* value) {
    return withWindow(window, false, [&](Window& record) {
        if (name.empty()) {
            return false;
        }
        auto found = findProperty(record, name);
        // Replacing in place keeps a name in the list at most once, in the spelling it was first
        // set with. The pointer stays the caller's: it is dropped, not freed, when the window
        // goes.
        if (found != record.properties.end()) {
            found->second = value;
        } else {
            record.properties.emplace_back(std::u16string(name), value);
        }
        return true;
    });
}

void* getProp(WindowHandle window, std::u16string_view name) {
    return withWindow(window, static_cast<void*>(nullptr), [&](Window& record) {
        auto found = findProperty(record, name);
        // Null means either that there is no such property or that null was stored.
        return found != record.properties.end() ? found->second : nullptr;
    });
}

void* removeProp(WindowHandle window, std::u16string_view name) {
    return withWindow(window, static_cast<void*>(nullptr), [&](Window& record) -> void* {
        auto found = findProperty(record, name);
        if (found == record.properties.end()) {
            return nullptr;
        }
        // Read before the erase, which invalidates `found`.
        void* value = found->second;
        record.properties.erase(found);
        return value;
    });
}

size_t windowCount() {
    auto guard = lockTable();
    return allWindows().size();
}

}  // namespace platform::ui
