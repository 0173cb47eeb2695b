/*
 * Ties a triangulation to its regeneration: the constructor shows the opening status, and the
 * report methods forward errors and progress while keeping the final box and the counters. By
 * index, the counters hold the drive count, the errors, the work done and the total.
 */
#include "qor/regeneration/MCXTriangulator.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "qor/regeneration/Regenerate.h"

namespace {

const char16_t* const kInitializing = u"Initializing stereolithography generation...";

}  // namespace

MCXTriangulator::MCXTriangulator(Regenerate* regeneration, const std::u16string& path)
    : regeneration_(regeneration) {
    if (regeneration == nullptr) {
        throwException(NullPointerException());
    }
    path_ = toNarrow(path);
    operationId = regeneration->getOperationSnapshot().id;
    KernelStatus status;
    status.lines[0] = kInitializing;
    status.lines[1] = kInitializing;
    status.lines[2] = toWide(path_);
    regeneration->setStatus(status);
    regeneration->refresh();
}

// An error forwarded here also marks the regeneration failed, so its goOn answers false
// afterwards.
void MCXTriangulator::reportError(const std::u16string& message) {
    ++counters_[1];
    regeneration_->addErrorMessage(message);
}

void MCXTriangulator::reportCompletion(const BoundingBox3D& box, uint32_t driveCount) {
    completedBox_ = box;
    counters_[0] = driveCount;
}

void MCXTriangulator::reportProgress(uint32_t done, uint32_t total) {
    counters_[2] = done;
    counters_[3] = total;
    KernelStatus status = regeneration_->getStatus();
    // A total of 0 counts as no progress instead of dividing by zero; 3 of 4 gives 0.75.
    status.progress = total == 0 ? 0.0 : static_cast<double>(done) / total;
    regeneration_->setStatus(status);
}
