/*
 * Answers the document interface by forwarding each question, keeping no state of its own. The
 * operation list and the ownership test both come from OperationCache, so they rest on the same
 * source, while the index is looked up through a host operation built for each call.
 */
#include "qor/mastercam/MastercamDocument.h"

#include "base/system/Files.h"
#include "qor/OperationDisplayText.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"

std::u16string MastercamDocument::getFileName() const {
    return getRealPath(MasterCam::getGeometryFileName());
}

std::u16string MastercamDocument::getOperationText(uint32_t id) const {
    return getOperationDisplayNameById(id);
}

Unit MastercamDocument::getUnit() const { return MasterCam::getUnit(); }

std::vector<uint32_t> MastercamDocument::getOperations() const { return OperationCache::getQorOperations(); }

int32_t MastercamDocument::getOperationIndex(uint32_t id) const {
    return static_cast<int32_t>(mastercam::Operation(id).getIndex());
}

const Document::OperationRecord* MastercamDocument::getOperationRecord(uint32_t) const { return nullptr; }

Document::OperationRecord* MastercamDocument::getOperationRecord(uint32_t) { return nullptr; }

bool MastercamDocument::isOwnOperation(uint32_t id) const { return OperationCache::contains(id); }
