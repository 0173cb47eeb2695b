#pragma once
// The object the add-in hands to the host for the regeneration of one
// operation: at once the host's toolpath object and the operation's
// Regenerate. The host chooses the thread. Run multi-threaded, the whole
// computation happens on the host's worker (process), the NCI is written when
// the host completes the object, and the message callbacks touch only the
// run's history, the error list and the host's outputs. Otherwise process
// runs generate on the calling thread with the host's main window disabled,
// and the callbacks serve the regeneration's own progress display as well.
// Either way progress and error texts go to the host's outputs, and a stop
// the user asks of the host aborts the kernel run at its next poll.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qor/regeneration/Regenerate.h"
#include "standins/mastercam/ToolpathObjects.h"

class MultiThreadedToolpath : public mastercam::TPToolPathBase, public Regenerate {
public:
    // The object takes its own reference to the context and tells the host
    // base the snapshot's operation.
    MultiThreadedToolpath(std::shared_ptr<mastercam::SystemContext> context, OperationSnapshot snapshot);
    ~MultiThreadedToolpath() override;

    // Multi-threaded: the run on this thread (with the start time and the
    // toolpath cache a session on the interface's road would give it), true
    // whatever its outcome.
    // Otherwise generate's answer, the main window disabled exactly while it
    // runs (enabled again when it throws). Throws NullPointerException, on
    // the single-threaded road, without the add-in's context.
    bool process() override;
    // Multi-threaded: writes the run's toolpath into the NCI (generate has
    // done so otherwise). Always true.
    bool complete() override;

    // The error texts of the run so far, in order.
    std::vector<std::u16string> getErrorMessages() const;

    bool setStatus(const KernelStatus& status) override;
    bool addDebugMessage(const std::u16string& text) override;
    bool addErrorMessage(const std::u16string& text) override;
    bool addWarningMessage(const std::u16string& text) override;
    bool addInformationMessage(const std::u16string& text, int32_t logOnly) override;
    bool addHintMessage(const std::u16string& text) override;
    // Also true once the user asked the host to stop the operation.
    bool isAborting() const override;

private:
    // Into the history; queued for the progress display on the single-threaded road.
    bool report(int32_t kind, const std::u16string& text, int32_t flag);

    std::shared_ptr<mastercam::SystemContext> context_;
    mutable std::mutex errorMutex_;
    std::vector<std::u16string> errorMessages_;
};
