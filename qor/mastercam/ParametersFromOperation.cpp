/*
 * Builds a parameter set from the data block stored with an operation and the live values of its
 * record. The stored stream is parsed and upgraded if needed, then overlaid with the record's
 * fields and completed with defaults. Work happens on a local set, so the caller's set changes
 * only on success.
 */
#include <stdexcept>

#include "base/CodePage.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"

namespace {

// A view of the record: a named view gives origin and matrix, else the plane's
// own origin and the system view of the plane number.
Parameters::View readView(int32_t viewNumber, int32_t planeNumber, const Vector3D& origin) {
    Parameters::View view;
    // Callers pass the record's named plane number as `viewNumber` and its system view as
    // `planeNumber`. A WCS on named plane 12 takes origin and matrix from plane 12 and ignores
    // `origin`; number 0 with view 3 keeps `origin` and uses the matrix of view 3.
    view.viewNumber = static_cast<uint32_t>(viewNumber);
    view.planeNumber = static_cast<uint32_t>(planeNumber);
    if (viewNumber != 0) {
        view.origin = MasterCam::getViewOrigin(view.viewNumber);
        view.matrix = MasterCam::getViewMatrix(view.viewNumber);
    } else {
        view.origin = origin;
        view.matrix = MasterCam::getSystemViewMatrix(planeNumber);
    }
    return view;
}

// Overwrites what the stream held for these fields, so edits made to the record since the set was
// stored win.
void readOperationFields(const mastercam::Operation& operation, Parameters& set) {
    set.toolSlot = static_cast<uint32_t>(operation.getToolSlot());
    set.nciFileName = toWide(operation.getNciFileName());
    set.title = toWide(operation.getName());
    set.comment = toWide(operation.getComment());
    set.programNumber = static_cast<uint32_t>(operation.getProgramNumber());
    set.sequenceStart = static_cast<uint32_t>(operation.getSequenceStart());
    set.sequenceIncrement = static_cast<uint32_t>(operation.getSequenceIncrement());
    set.batch = operation.getOptionFlag();
    set.workView = readView(operation.getWcsNumber(), operation.getWcsViewNumber(), operation.getWcsOrigin());
    set.toolView = readView(operation.getToolPlaneNumber(), operation.getToolPlaneViewNumber(),
                            operation.getToolPlaneOrigin());
    // This is -1 when the record's tool plane is not set.
    set.workOffset = operation.getWorkOffset();
    set.constructionView =
        readView(operation.getConstructionPlaneNumber(), operation.getConstructionPlaneViewNumber(),
                 operation.getConstructionPlaneOrigin());
    set.coolant = operation.getCoolant();
    set.miscValues = operation.getMiscValues();
}

}  // namespace

bool Parameters::loadFromOperation(uint32_t id, Parameters& out, std::vector<std::u16string>& warnings) {
    if (id == 0) {
        return false;
    }
    const mastercam::Operation operation(id);
    if (operation.isEmpty() || !operation.isHookOperation()) {
        return false;
    }
    const mastercam::MetaBlock block = mastercam::loadMetaBlock(operation);
    // Records of the earliest versions (the packed legacy record) are not read here.
    if (block.content != mastercam::MetaContent::STREAM) {
        return false;
    }
    Parameters stored;
    if (!readParameterStream(block.bytes, stored)) {
        return false;
    }
    try {
        Parameters upgraded;
        // A false answer is not an error: the set stays as it was read. Warnings added here remain
        // with the caller even if a later step fails.
        if (stored.upgrade(upgraded, warnings)) {
            stored = std::move(upgraded);
        }
        // Must follow the upgrade, which may replace `stored` as a whole.
        readOperationFields(operation, stored);
        // Strategy and unit are read from the upgraded set, and defaults come last, once the
        // record's values are in place.
        stored.addDefaults(stored.get<Strategy::Type>(STRATEGY), stored.get<Unit>(UNIT), false);
    } catch (const std::out_of_range&) {
        return false;  // a stored set without its version or strategy
    }
    out = std::move(stored);
    return true;
}
