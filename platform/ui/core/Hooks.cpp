/*
 * Keeps a list of hooks in each thread's queue, oldest first, and walks it backwards so that the
 * newest of a type answers. callHooks starts at the end of the list and runs one hook; an older
 * one gets its turn when the running hook calls callNextHook, which finds that hook's place by id
 * and goes on below it. The ids come from one counter shared by the threads, so that counter needs
 * the table lock.
 */
#include "platform/ui/core/Hooks.h"

#include <algorithm>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowTable.h"

namespace platform::ui {

using namespace detail;

namespace {

uintptr_t nextHookId = 1;

uintptr_t idOf(HookHandle hook) { return reinterpret_cast<uintptr_t>(hook); }

// The hook after position `from` (from the end: the latest first) of a type.
LResult runFrom(ThreadQueue& queue, size_t from, int type, int code, WParam wParam, LParam lParam) {
    for (size_t i = from; i-- > 0;) {
        if (queue.hooks[i].type == type) {
            // Runs a copy, since the procedure may add or remove hooks and so move or erase this
            // entry while it runs.
            const Hook hook = queue.hooks[i];
            return hook.procedure(code, wParam, lParam);
        }
    }
    return 0;
}

}  // namespace

namespace detail {

bool hasHooks(int type) {
    const auto& hooks = currentQueue().hooks;
    return std::any_of(hooks.begin(), hooks.end(), [type](const Hook& h) { return h.type == type; });
}

LResult callHooks(int type, int code, WParam wParam, LParam lParam) {
    ThreadQueue& queue = currentQueue();
    int& depth = queue.hookDepth[type & 15];
    // A nested call for a type already running answers 0, just as if no hook were set, which for
    // WH_CBT lets the step go ahead.
    if (depth > 0 || queue.hooks.empty()) {
        return 0;
    }
    ++depth;
    const LResult result = runFrom(queue, queue.hooks.size(), type, code, wParam, lParam);
    --depth;
    return result;
}

}  // namespace detail

HookHandle setWindowsHook(int type, HookProcedure procedure) {
    if ((type != WH_CBT && type != WH_CALLWNDPROC) || procedure == nullptr) {
        setLastError(kErrorInvalidFilterProcedure);
        return nullptr;
    }
    ThreadQueue& queue = currentQueue();
    uintptr_t id;
    {
        auto guard = lockTable();  // ids are unique across threads
        id = nextHookId++;
    }
    queue.hooks.push_back(Hook{id, type, procedure});
    return reinterpret_cast<HookHandle>(id);
}

bool unhookWindowsHook(HookHandle hook) {
    auto& hooks = currentQueue().hooks;
    auto found =
        std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.id == idOf(hook); });
    if (found == hooks.end()) {
        setLastError(kErrorInvalidHookHandle);
        return false;
    }
    hooks.erase(found);
    return true;
}

LResult callNextHook(HookHandle hook, int code, WParam wParam, LParam lParam) {
    ThreadQueue& queue = currentQueue();
    auto found = std::find_if(queue.hooks.begin(), queue.hooks.end(),
                              [hook](const Hook& h) { return h.id == idOf(hook); });
    if (found == queue.hooks.end()) {
        return 0;
    }
    // With hooks of one type at 0, 1 and 2, a call from 2 goes on at 1; from 0 nothing is left and
    // the answer is 0.
    const auto position = static_cast<size_t>(found - queue.hooks.begin());
    return runFrom(queue, position, found->type, code, wParam, lParam);
}

}  // namespace platform::ui
