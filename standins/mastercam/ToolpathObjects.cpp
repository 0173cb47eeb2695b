/*
 * Runs an add-in's toolpath objects and keeps what they showed, in one host area reached under
 * HostLock. A submission either calls runObject on its own thread or starts a worker for it;
 * runObject calls process, then complete, and hands the result to recordRun. When completion is
 * left to the interface thread, a worker parks its processed object in pending instead, and
 * waitToolpathObjects joins the workers before it completes what they parked.
 */
#include "standins/mastercam/ToolpathObjects.h"

#include <exception>
#include <set>
#include <thread>
#include <vector>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/ToolpathObjectControl.h"

namespace mastercam {

namespace {

// Lives with the running host, not with a part file.
class ToolpathObjectArea final : public HostArea {
public:
    bool multiThreaded = false;
    std::set<int32_t> stops;
    std::vector<control::ToolpathProgress> progress;
    std::vector<std::u16string> errors;
    std::vector<control::ToolpathObjectRun> runs;
    std::vector<std::thread> workers;
    bool completeOnInterfaceThread = false;
    // Processed objects whose complete waits for the interface thread.
    struct Pending {
        std::shared_ptr<TPToolPathBase> object;
        std::shared_ptr<SystemContext> context;
        control::ToolpathObjectRun run;
    };
    std::vector<Pending> pending;

    // Workers that waitToolpathObjects has not taken are joined here, since destroying a joinable
    // std::thread terminates the process.
    ~ToolpathObjectArea() override {
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
    bool inPartFile() const override { return false; }
};

MCHOST_REGISTER_AREA(ToolpathObjectArea, "toolpath-objects", 95)

// Runs one call of the object, keeping what escapes it; false then.
template <class Call>
bool guarded(control::ToolpathObjectRun& run, Call call) {
    // An exception must not leave a worker's thread function, which would terminate the process.
    // It becomes the run's failure text, and the caller goes on with false.
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        run.failure = e.what();
    } catch (...) {
        run.failure = "exception";
    }
    return false;
}

void completeObject(TPToolPathBase& object, control::ToolpathObjectRun& run) {
    // completed says that complete returned, completeAnswer what it returned. A complete that
    // returns false gives true and false; one that throws gives false for both and a failure text.
    run.completed = guarded(run, [&] { run.completeAnswer = object.complete(); });
}

void recordRun(control::ToolpathObjectRun run) {
    HostLock host;
    host->area<ToolpathObjectArea>().runs.push_back(std::move(run));
}

// Runs the object as the host does: process, then complete unless process
// threw (or the interface thread is to complete it); the host's references go
// when it is done.
void runObject(std::shared_ptr<TPToolPathBase> object, std::shared_ptr<SystemContext> context,
               bool multiThreaded) {
    control::ToolpathObjectRun run;
    // Read before process, so the run is listed under the id the object started with even if
    // process sets another.
    run.id = object->GetOpIdn();
    run.multiThreaded = multiThreaded;
    // Only an exception ends the run here; a process that returns false is still followed by
    // complete.
    if (!guarded(run, [&] { run.processAnswer = object->process(); })) {
        recordRun(std::move(run));
        return;
    }
    // A run on the submitting thread completes below whatever the switch says. For a worker the
    // switch is read after process, so a change made meanwhile still counts.
    if (multiThreaded) {
        HostLock host;
        auto& area = host->area<ToolpathObjectArea>();
        if (area.completeOnInterfaceThread) {
            area.pending.push_back({std::move(object), std::move(context), std::move(run)});
            return;
        }
    }
    completeObject(*object, run);
    // The object goes first because it holds a plain reference to the context. Both are released
    // before the run is listed.
    object.reset();
    context.reset();
    recordRun(std::move(run));
}

}  // namespace

SystemContext::~SystemContext() = default;

TPToolPathBase::~TPToolPathBase() = default;

bool TPToolPathBase::IsMultiThreaded() const {
    HostLock host;
    return host->area<ToolpathObjectArea>().multiThreaded;
}

bool TPToolPathBase::IsStopped() const {
    HostLock host;
    const auto& stops = host->area<ToolpathObjectArea>().stops;
    return stops.contains(0) || stops.contains(GetOpIdn());
}

bool SubmitToolPathObjectForProcessing(std::shared_ptr<TPToolPathBase> object,
                                       std::shared_ptr<SystemContext> context) {
    if (object == nullptr || context == nullptr) {
        return false;
    }
    {
        HostLock host;
        // Logged before the refusal is decided, so a refused submission shows in the call log too;
        // one with a null argument does not.
        host->logCall("SubmitToolPathObjectForProcessing " + std::to_string(object->GetOpIdn()));
        if (host->shouldFail("SubmitToolPathObjectForProcessing")) {
            return false;
        }
        auto& area = host->area<ToolpathObjectArea>();
        if (area.multiThreaded) {
            area.workers.emplace_back(runObject, std::move(object), std::move(context), true);
            return true;
        }
    }
    // Outside the host's lock: the object calls the host while it runs.
    runObject(std::move(object), std::move(context), false);
    return true;
}

void OutputToolPathObjectProgress(int32_t id, bool multiThreaded, const std::u16string& text, int percent) {
    HostLock host;
    host->area<ToolpathObjectArea>().progress.push_back({id, multiThreaded, text, percent});
}

void OutputToolPathObjectError(const std::u16string& text) {
    HostLock host;
    host->area<ToolpathObjectArea>().errors.push_back(text);
}

namespace control {

void setMultiThreadedToolpaths(bool on) {
    HostLock host;
    host->area<ToolpathObjectArea>().multiThreaded = on;
}

void requestToolpathStop(int32_t id) {
    HostLock host;
    host->area<ToolpathObjectArea>().stops.insert(id);
}

void setCompleteOnInterfaceThread(bool on) {
    HostLock host;
    host->area<ToolpathObjectArea>().completeOnInterfaceThread = on;
}

void waitToolpathObjects() {
    std::vector<std::thread> workers;
    {
        // Swapping takes the workers started so far; an object submitted during the join lands in
        // the emptied list and waits for the next call.
        HostLock host;
        workers.swap(host->area<ToolpathObjectArea>().workers);
    }
    // Joined without the lock, which the objects take while they run.
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::vector<ToolpathObjectArea::Pending> pending;
    {
        // Taken only after the join, because a worker adds its entry just before it ends. The
        // entries stand in the order in which process finished, which may differ from the order of
        // submission.
        HostLock host;
        pending.swap(host->area<ToolpathObjectArea>().pending);
    }
    for (ToolpathObjectArea::Pending& item : pending) {
        completeObject(*item.object, item.run);
        item.object.reset();
        item.context.reset();
        recordRun(std::move(item.run));
    }
}

std::vector<ToolpathProgress> toolpathProgress() {
    HostLock host;
    return host->area<ToolpathObjectArea>().progress;
}

std::vector<std::u16string> toolpathErrors() {
    HostLock host;
    return host->area<ToolpathObjectArea>().errors;
}

std::vector<ToolpathObjectRun> toolpathObjectRuns() {
    HostLock host;
    return host->area<ToolpathObjectArea>().runs;
}

}  // namespace control

}  // namespace mastercam
