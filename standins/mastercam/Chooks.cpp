/*
 * Loads add-in modules and runs their functions on one interface thread that belongs to the host.
 * The public calls go through runModuleCall, which hands the work to InterfaceThread and waits for
 * its answer; there findModule and findFunction turn a stored name into a function pointer. The
 * host's lock is taken only for short lookups and released before module code runs, because
 * modules may call back into the host. Regenerations that a module asks for are queued, and run
 * once the outermost module call has returned.
 */
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/OperationDatabase.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/Regenerations.h"
#include "standins/mastercam/Session.h"

namespace mastercam {

namespace {

// The host's interface thread: started with the first call, it runs the
// queued calls one after the other until the host goes.
class InterfaceThread {
public:
    InterfaceThread() = default;
    ~InterfaceThread() {
        {
            // The flag is set under the mutex so that the loop cannot miss it between testing its
            // condition and going to sleep.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable()) {
            // The loop empties its queue before it ends, so this waits for calls that are still
            // queued as well as for the running one.
            thread_.join();
        }
    }
    InterfaceThread(const InterfaceThread&) = delete;
    InterfaceThread& operator=(const InterfaceThread&) = delete;

    // Reads the id without the mutex, hence the atomic. Before the thread starts it holds the
    // default id, which matches no running thread.
    bool isCurrent() const { return std::this_thread::get_id() == id_.load(); }

    // Runs `call` on the thread and answers its answer; what it throws is
    // thrown here.
    template <class Result>
    Result run(const std::function<Result()>& call) {
        // A call from the interface thread must run directly: queued, it would wait for the very
        // thread that is waiting for it.
        if (isCurrent()) {
            return call();
        }
        // Owned by the queued call too, so it outlives its own completion.
        auto task = std::make_shared<std::packaged_task<Result()>>(call);
        std::future<Result> answer = task->get_future();
        {
            std::unique_lock lock(mutex_);
            if (!thread_.joinable()) {
                // The host's main window moves to the new thread: its windows
                // are the ones the add-in's entries work with there.
                lock.unlock();
                if (CMainFrame* frame = get_MainFrame()) {
                    frame->ReleaseWindow();
                }
                lock.lock();
            }
            // Tested again because the mutex was released above, and another caller may have
            // started the thread meanwhile.
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { loop(); });
                // Set while the mutex is still held. The loop needs that mutex to take its first
                // call, so a queued call already finds isCurrent true.
                id_ = thread_.get_id();
            }
            // std::function needs a callable that can be copied and a packaged_task can only be
            // moved, so the queue holds a shared pointer to it.
            queue_.emplace_back([task] { (*task)(); });
        }
        ready_.notify_one();
        // Blocks until the call has run, which lets callers capture their own locals by reference.
        return answer.get();
    }

private:
    void loop() {
        // The window is made on this thread before the first call is taken, so module code finds
        // it already here.
        if (CMainFrame* frame = get_MainFrame()) {
            frame->MakeWindow();
        }
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only when the thread is stopping.
            if (queue_.empty()) {
                return;
            }
            std::function<void()> next = std::move(queue_.front());
            queue_.pop_front();
            // The mutex is free while the call runs, so other threads can queue more work
            // meanwhile.
            lock.unlock();
            next();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
    std::atomic<std::thread::id> id_{};
};

// Lives with the running host, not with a part file.
class ChookArea final : public HostArea {
public:
    std::map<std::u16string, std::u16string> files;  // stored name -> module file
    // Handles stay here once loaded and are not closed, so function pointers taken from them
    // remain usable.
    std::map<std::u16string, void*> modules;         // stored name -> loaded module
    InterfaceThread interfaceThread;
    // Requests still to be run, oldest first. They leave this queue as they start, while
    // regenerationRequests keeps the full record.
    std::deque<int32_t> pendingRegenerations;
    std::vector<int32_t> regenerationRequests;

    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
    bool inPartFile() const override { return false; }
};

MCHOST_REGISTER_AREA(ChookArea, "chooks", 96)

std::string narrow(const std::u16string& text) { return utf16ToUtf8(text.c_str(), text.size()); }

// "tool.so" passes; "../tool.so" and "sub/tool.so" do not. An embedded null is refused because
// dlopen would read the path only up to it.
bool isPlainFileName(const std::u16string& name) {
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(u"/\\") == std::u16string::npos && name.find(u'\0') == std::u16string::npos;
}

// Module calls in progress on the interface thread (nested calls run at once).
thread_local int moduleCallDepth = 0;

void runRequestedRegenerations();

// Runs `call` on the installed host's interface thread; the host's lock is not
// held while the call runs. When the outermost call has returned, the
// regenerations the module asked for run.
template <class Result>
Result runModuleCall(const std::function<Result()>& call) {
    // The address is fetched under the lock, but the wait below happens without it: the call takes
    // the lock on the interface thread and could not get it while this thread held on.
    InterfaceThread* thread = nullptr;
    {
        HostLock host;
        thread = &host->area<ChookArea>().interfaceThread;
    }
    return thread->run(std::function<Result()>([&call]() -> Result {
        // Counts down in its destructor, so the depth is right again even when the call throws.
        struct Depth {
            Depth() { ++moduleCallDepth; }
            ~Depth() { --moduleCallDepth; }
            Depth(const Depth&) = delete;
            Depth& operator=(const Depth&) = delete;
        };
        // Keeps the answer past the Depth scope without requiring Result to have a default
        // constructor.
        std::optional<Result> result;
        {
            Depth depth;
            result.emplace(call());
        }
        // callOperationHook, for example, runs callChook inside itself: the inner call returns at
        // depth 1 and starts nothing, the outer one returns at depth 0 and runs the requests. If
        // the call throws, this step is skipped and the requests wait for the next outermost call.
        if (moduleCallDepth == 0) {
            runRequestedRegenerations();
        }
        return std::move(*result);
    }));
}

// The module of the stored name, loaded when it is not yet; null with the
// reason in `call`. On the interface thread.
void* findModule(const std::u16string& storedName, control::ChookCall& call) {
    std::string path;
    {
        HostLock host;
        auto& area = host->area<ChookArea>();
        // A loaded module wins over the file table, so installing another file under the same name
        // has no effect once the module is loaded.
        if (auto loaded = area.modules.find(storedName); loaded != area.modules.end()) {
            return loaded->second;
        }
        auto file = area.files.find(storedName);
        if (file == area.files.end()) {
            call.error = "No C-hook module is installed for '" + narrow(storedName) + "'.";
            return nullptr;
        }
        const host_globals& globals = mastercam::globals();
        const std::string folder = utf16ToUtf8(globals.chook_prefix, std::size(globals.chook_prefix));
        // dlopen resolves a relative path against the working directory and searches the library
        // paths for a bare name, so only an absolute folder fixes which file is loaded.
        if (folder.empty() || folder.front() != '/') {
            call.error = "The C-hook folder '" + folder + "' is not an absolute path.";
            return nullptr;
        }
        path = folder + (folder.back() == '/' ? "" : "/") + narrow(file->second);
    }
    // Outside the host's lock: the module's start-up may call the host.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        // Read straight after the failure, since dlerror reports the latest error and a further dl
        // call could replace it.
        const char* reason = dlerror();
        call.error =
            "Failed to load the C-hook '" + path + "': " + (reason != nullptr ? reason : "unknown error");
        return nullptr;
    }
    HostLock host;
    // emplace keeps an entry that the module's own start-up may already have made for this name
    // while the lock was free.
    host->area<ChookArea>().modules.emplace(storedName, module);
    return module;
}

// dlsym knows nothing of signatures, so the Function type given by the caller must match the
// module's definition. Null means that call.error holds the reason, whether the module or the
// function was not found.
template <class Function>
Function* findFunction(const std::u16string& storedName, const std::string& name, control::ChookCall& call) {
    void* module = findModule(storedName, call);
    if (module == nullptr) {
        return nullptr;
    }
    // The name is looked up exactly as exported; a C++ function without C linkage would be found
    // only under its mangled name.
    void* function = dlsym(module, name.c_str());
    if (function == nullptr) {
        call.error = "The C-hook '" + narrow(storedName) + "' has no function '" + name + "'.";
    }
    return reinterpret_cast<Function*>(function);
}

// Each queued request through the operation's regeneration entry point, on
// the interface thread; a request made meanwhile joins the queue.
void runRequestedRegenerations() {
    for (;;) {
        int32_t id = 0;
        {
            HostLock host;
            auto& pending = host->area<ChookArea>().pendingRegenerations;
            if (pending.empty()) {
                return;
            }
            // Taken off the queue before it runs, so a nested pass over the queue does not run it
            // a second time.
            id = pending.front();
            pending.pop_front();
            host->logCall("regenerate " + std::to_string(id));
        }
        // No module call is in progress here, so this counts as an outermost call and works
        // through the remaining requests itself before returning. Its answer is dropped: a failed
        // entry point does not stop the requests after it.
        control::callOperationHook(id, 2);
    }
}

}  // namespace

// Only queues the request. One made outside a module call waits until the next outermost call
// returns.
void requestRegeneration(Host& host, int32_t id) {
    auto& area = host.area<ChookArea>();
    area.pendingRegenerations.push_back(id);
    area.regenerationRequests.push_back(id);
}

namespace control {

bool installChook(const std::u16string& storedName, const std::u16string& moduleFile) {
    if (!isPlainFileName(moduleFile)) {
        return false;
    }
    HostLock host;
    // Replaces an earlier entry for the name. Whether the file exists shows only when it is
    // loaded.
    host->area<ChookArea>().files[storedName] = moduleFile;
    return true;
}

ChookCall loadChook(const std::u16string& storedName) {
    return runModuleCall<ChookCall>([&] {
        ChookCall call;
        call.called = findModule(storedName, call) != nullptr;
        return call;
    });
}

ChookCall callChook(const std::u16string& storedName, const std::string& name) {
    return runModuleCall<ChookCall>([&] {
        ChookCall call;
        if (auto* function = findFunction<int()>(storedName, name, call)) {
            call.answer = function();
            // Set after the function has returned, so called stays false when the lookup fails.
            call.called = true;
        }
        return call;
    });
}

ChookCall callChook(const std::u16string& storedName, const std::string& name, int argument) {
    return runModuleCall<ChookCall>([&] {
        ChookCall call;
        if (auto* function = findFunction<int(int)>(storedName, name, call)) {
            call.answer = function(argument);
            call.called = true;
        }
        return call;
    });
}

ChookCall callChookFlag(const std::u16string& storedName, const std::string& name) {
    return runModuleCall<ChookCall>([&] {
        ChookCall call;
        if (auto* function = findFunction<void(void*, char*)>(storedName, name, call)) {
            char flag = 0;
            // The first argument is passed as null, and a function that leaves the flag alone
            // yields the answer 0.
            function(nullptr, &flag);
            call.answer = flag;
            call.called = true;
        }
        return call;
    });
}

ChookCall callOperationHook(int32_t id, int kind) {
    return runModuleCall<ChookCall>([&] {
        ChookCall call;
        std::u16string storedName;
        std::string name;
        {
            HostLock host;
            auto& database = host->area<OperationDatabase>();
            const operation* live = database.find(id);
            if (live == nullptr) {
                call.error = "No operation " + std::to_string(id) + ".";
                return call;
            }
            if (kind < 0 || kind >= static_cast<int>(std::size(live->hook_names))) {
                call.error = "No entry point of kind " + std::to_string(kind) + ".";
                return call;
            }
            if (!database.current) {
                database.current = std::make_unique<operation>();
            }
            // The record is copied before the name check below, so it becomes current even when it
            // names no function of this kind.
            std::memcpy(static_cast<void*>(database.current.get()), live, sizeof(operation));
            const char16_t* file = live->hook_file;
            // The search is bounded by the array, so a file name that fills it without a
            // terminator is still read correctly.
            storedName.assign(file, std::find(file, file + std::size(live->hook_file), u'\0'));
            name = utf16ToUtf8(live->hook_names[kind], std::size(live->hook_names[kind]));
        }
        if (name.empty()) {
            call.error = "Operation " + std::to_string(id) + " names no entry point of kind " +
                         std::to_string(kind) + ".";
            return call;
        }
        // Already on the interface thread, so this runs at once as a nested call. The names were
        // copied out above and the lock is no longer held.
        return callChook(storedName, name);
    });
}

std::vector<int32_t> regenerationRequests() {
    HostLock host;
    return host->area<ChookArea>().regenerationRequests;
}

void runOnInterfaceThread(const std::function<void()>& call) {
    // An int stands in for the missing result, as runModuleCall cannot hold a void one. The call
    // counts as a module call, so pending regenerations run after it too.
    runModuleCall<int>([&call] {
        call();
        return 0;
    });
}

}  // namespace control

}  // namespace mastercam
