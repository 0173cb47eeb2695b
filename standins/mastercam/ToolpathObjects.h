#pragma once
// The host's toolpath objects: an add-in hands the host an object that computes
// one operation's toolpath, and the host chooses the thread. With
// multi-threading on, the host runs process and then complete on a worker
// thread of its own and the submission returns at once; otherwise both run on
// the submitting thread before it returns. While an object runs, the user may
// ask the host to stop its operation; the object's progress and error texts go
// to the host's output.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "standins/mastercam/Api.h"

namespace mastercam {

// The host's system state a toolpath object is made with; shared by the host
// and the object for as long as either runs it.
class MCHOST_API SystemContext {
public:
    SystemContext() = default;
    virtual ~SystemContext();
    SystemContext(const SystemContext&) = delete;
    SystemContext& operator=(const SystemContext&) = delete;
};

class MCHOST_API TPToolPathBase {
public:
    explicit TPToolPathBase(SystemContext& context) : context_(context) {}
    virtual ~TPToolPathBase();
    TPToolPathBase(const TPToolPathBase&) = delete;
    TPToolPathBase& operator=(const TPToolPathBase&) = delete;

    // The work, called once by the host; then complete, on the same thread.
    virtual bool process() = 0;
    virtual bool complete() = 0;

    // The operation the object computes.
    void SetOpIdn(int32_t id) { opIdn_.store(id, std::memory_order_relaxed); }
    int32_t GetOpIdn() const { return opIdn_.load(std::memory_order_relaxed); }
    SystemContext& GetSystemContext() const { return context_; }
    // Whether the host runs toolpath objects on its workers, as it stands now.
    bool IsMultiThreaded() const;
    // Whether the user asked the host to stop the object's operation.
    bool IsStopped() const;

private:
    SystemContext& context_;
    std::atomic<int32_t> opIdn_{0};
};

// Hands the object to the host, which runs it as above; the host keeps both
// references until the object is completed. False, the object not run, when
// either is null or the host refuses it.
MCHOST_API bool SubmitToolPathObjectForProcessing(std::shared_ptr<TPToolPathBase> object,
                                                  std::shared_ptr<SystemContext> context);
// The host's progress line of a running object: its operation, whether it
// runs multi-threaded, the text and the percentage done.
MCHOST_API void OutputToolPathObjectProgress(int32_t id, bool multiThreaded, const std::u16string& text,
                                             int percent);
// An error text of a running object, shown by the host.
MCHOST_API void OutputToolPathObjectError(const std::u16string& text);

}  // namespace mastercam
