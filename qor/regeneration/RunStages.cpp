// The stages of a run that this build does not compute yet. Each one ends the
// run as failed with a debug line naming it, so that a run that did not happen
// never reaches the NCI or the toolpath cache.

#include <string>

#include "qor/regeneration/Regenerate.h"

namespace {

void stageMissing(Regenerate& regeneration, const std::u16string& stage) {
    regeneration.addDebugMessage(u"Regeneration stage " + stage + u" is not available.");
    regeneration.setFailed();
}

}  // namespace

bool Regenerate::isAsynchronous(bool) {
    stageMissing(*this, u"isAsynchronous");
    return false;
}

void Regenerate::waitForWorker() { stageMissing(*this, u"waitForWorker"); }
