/*
 * Feeds the triangulation callbacks into the regeneration's status and messages. The constructor
 * narrows the path, takes the operation id from the snapshot and shows a first status, so the
 * regeneration has to exist beforehand and outlive this object. Each report updates the counters,
 * then passes a message or a freshly built status to the regeneration and refreshes it.
 */
#include "qor/regeneration/preparation/MCXTriangulator.h"

#include <algorithm>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FormatPrintf.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "qor/regeneration/Regenerate.h"

namespace {

const char16_t* const kInitializing = u"Initializing stereolithography generation...";

constexpr Message TRIANGULATING("Triangulating surface %1 out of %2.");
constexpr Message TRIANGULATING_PERCENT("Triangulating surface %1 out of %2 (%3).");
constexpr Message TRIANGULATION_COMPLETE("Triangulation of %1 surfaces complete.");
constexpr Message TRIANGULATION_COMPLETE_DETAIL("Triangulating of %1 surfaces and solids complete.");

// Progress stays below 100 % until the completion says so.
constexpr double kLastStepProgress = 0.999;

}  // namespace

MCXTriangulator::MCXTriangulator(Regenerate* regeneration, const std::u16string& path)
    : regeneration_(regeneration) {
    // Must come before the first use of the pointer below, where the snapshot is read through it.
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

void MCXTriangulator::reportError(const std::u16string& message) {
    ++counters_[1];
    regeneration_->addErrorMessage(message);
    regeneration_->refresh();
}

void MCXTriangulator::reportCompletion(const BoundingBox3D& box, uint32_t driveCount) {
    completedBox_ = box;
    counters_[0] = driveCount;
    KernelStatus status;
    status.progress = 1.0;
    status.lines[0] = formatMessage(TRIANGULATION_COMPLETE, driveCount);
    status.lines[1] = formatMessage(TRIANGULATION_COMPLETE_DETAIL, driveCount);
    status.lines[2] = toWide(path_);
    regeneration_->setStatus(status);
    regeneration_->refresh();
}

void MCXTriangulator::reportProgress(uint32_t done, uint32_t total) {
    counters_[2] = done;
    counters_[3] = total;
    KernelStatus status;
    // A zero total gives 0 instead of a division by zero, and a done count above the total is cut
    // to it. For example, 3 of 4 gives 0.75 and "75.0%", while 4 of 4 gives 0.999 and "99.9%",
    // leaving 1.0 to reportCompletion.
    status.progress =
        total == 0 ? 0.0 : std::min(kLastStepProgress, static_cast<double>(std::min(done, total)) / total);
    const std::u16string percent = formatPrintf(u"%.1f%%", status.progress * 100);
    status.lines[0] = formatMessage(TRIANGULATING, done, total);
    status.lines[1] = formatMessage(TRIANGULATING_PERCENT, done, total, percent);
    status.lines[2] = toWide(path_);
    regeneration_->setStatus(status);
    regeneration_->refresh();
}
