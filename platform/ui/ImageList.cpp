// Image lists and the calling thread's drag image.

#include "platform/ui/ImageList.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/ui/Windows.h"

namespace platform::ui {

namespace {

struct ImageListRecord {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t flags = 0;
    int32_t count = 0;
    int32_t grow = 0;
};

// Lists may be made on one thread and read on another, so they are kept under a lock.
std::mutex& listsLock() {
    static std::mutex lock;
    return lock;
}

// Callers must hold listsLock for as long as they use the map or a record in it.
std::unordered_map<ImageListHandle, std::unique_ptr<ImageListRecord>>& lists() {
    static std::unordered_map<ImageListHandle, std::unique_ptr<ImageListRecord>> all;
    return all;
}

// Runs f on the record while the lock is held, or returns fallback for an unknown handle. The
// mutex is not recursive, so f must not call anything here that looks up a list again.
template <class R, class F>
R withList(ImageListHandle list, R fallback, F&& f) {
    std::lock_guard<std::mutex> guard(listsLock());
    const auto found = lists().find(list);
    return found != lists().end() ? f(*found->second) : fallback;
}

thread_local DragImageState tDrag;

}  // namespace

ImageListHandle imageListCreate(int32_t width, int32_t height, uint32_t flags, int32_t initial,
                                int32_t grow) {
    if (width <= 0 || height <= 0 || initial < 0 || grow < 0) {
        return nullptr;
    }
    auto record = std::make_unique<ImageListRecord>(ImageListRecord{width, height, flags, 0, grow});
    // The record's address serves as the handle and must be taken before the record is moved into
    // the map. Handles are only looked up, never dereferenced, so a null or destroyed one simply
    // isn't found.
    auto* handle = reinterpret_cast<ImageListHandle>(record.get());
    std::lock_guard<std::mutex> guard(listsLock());
    lists().emplace(handle, std::move(record));
    return handle;
}

bool imageListDestroy(ImageListHandle list) {
    std::lock_guard<std::mutex> guard(listsLock());
    return lists().erase(list) != 0;
}

bool isImageList(ImageListHandle list) {
    return withList(list, false, [](ImageListRecord&) { return true; });
}

bool imageListGetIconSize(ImageListHandle list, int32_t& width, int32_t& height) {
    return withList(list, false, [&](ImageListRecord& r) {
        width = r.width;
        height = r.height;
        return true;
    });
}

int32_t imageListGetImageCount(ImageListHandle list) {
    return withList(list, -1, [](ImageListRecord& r) { return r.count; });
}

bool imageListSetImageCount(ImageListHandle list, uint32_t count) {
    return withList(list, false, [&](ImageListRecord& r) {
        r.count = static_cast<int32_t>(count);
        return true;
    });
}

uint32_t imageListGetFlags(ImageListHandle list) {
    return withList(list, 0u, [](ImageListRecord& r) { return r.flags; });
}

// The image must exist already: a new list has count 0, so imageListSetImageCount has to come
// first, and with count 3 the images 0 to 2 are accepted. A second drag is refused until
// imageListEndDrag.
bool imageListBeginDrag(ImageListHandle list, int32_t image, int32_t hotX, int32_t hotY) {
    DragImageState next;
    const bool valid = withList(list, false, [&](ImageListRecord& r) {
        if (image < 0 || image >= r.count) {
            return false;
        }
        // The size is copied under the lock, so the drag state stays readable even if the list is
        // destroyed during the drag.
        next.width = r.width;
        next.height = r.height;
        return true;
    });
    if (!valid || tDrag.dragging) {
        return false;
    }
    next.dragging = true;
    next.list = list;
    next.image = image;
    next.hotSpot = {hotX, hotY};
    tDrag = next;
    return true;
}

bool imageListDragEnter(WindowHandle lock, int32_t x, int32_t y) {
    if (!tDrag.dragging || (lock != nullptr && !isWindow(lock))) {
        return false;
    }
    // Entering again without leaving is allowed: it replaces the window and position, and shows
    // the image even if it was hidden.
    tDrag.entered = true;
    tDrag.lock = lock;
    tDrag.position = {x, y};
    tDrag.shown = true;
    return true;
}

bool imageListDragMove(int32_t x, int32_t y) {
    if (!tDrag.dragging) {
        return false;
    }
    // Works before entering and after leaving too; the position is stored but nothing becomes
    // shown.
    tDrag.position = {x, y};
    return true;
}

bool imageListDragShowNolock(bool show) {
    if (!tDrag.dragging || !tDrag.entered) {
        return false;
    }
    tDrag.shown = show;
    return true;
}

// Any window ends the showing: callers leave with the window they drag over,
// which need not be the one they entered with.
bool imageListDragLeave(WindowHandle lock) {
    (void)lock;
    if (!tDrag.dragging || !tDrag.entered) {
        return false;
    }
    // The drag itself goes on with its list, image and position, so another window can be entered
    // next.
    tDrag.entered = false;
    tDrag.lock = nullptr;
    tDrag.shown = false;
    return true;
}

// Resets everything, whether or not a drag is running or its window was left.
void imageListEndDrag() { tDrag = DragImageState{}; }

DragImageState getDragImageState() { return tDrag; }

}  // namespace platform::ui
