#include "qor/entry/ToolpathGenerator.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Process.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "qor/Product.h"
#include "qor/entry/FailureReporting.h"
#include "qor/entry/ParametersDialog.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/mastercam/Tool.h"
#include "qor/operation/OperationParameters.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/manager/ParametersImport.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace {

// Two lengths of one tool as a document and the part's tool table hold them:
// the document's text keeps about fifteen digits.
bool sameLength(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// A document carries its tool's kind, number, tip and lengths only: when the
// part holds a tool of that number and shape, the operation takes that tool,
// with its feeds and spindle, rather than a second one without them.
void adoptPartTool(ToolSpecification& tool) {
    for (uint32_t slot : Tool::getToolSlots()) {
        ToolSpecification part = Tool::getToolFromSlot(slot);
        if (part.number != tool.number || part.type != tool.type) {
            continue;
        }
        const ToolSpecification kept = part;
        part.setUnit(tool.unit);
        if (sameLength(part.diameter, tool.diameter) && sameLength(part.cornerRadius, tool.cornerRadius) &&
            sameLength(part.taperAngle, tool.taperAngle) && sameLength(part.fluteLength, tool.fluteLength) &&
            sameLength(part.shoulderLength, tool.shoulderLength) &&
            sameLength(part.bodyLength, tool.bodyLength)) {
            tool = kept;
            return;
        }
    }
}

const Message NO_MILLING_GROUP = "No milling machine group is currently active.";
const Message CREATE_FAILED =
    "Failed to create operation. Please make sure the machine type has been set up.";

constexpr uint32_t SHIFT_KEY = 2;
// The entry of the operation the set belongs to.
constexpr ParameterID OPERATION_ID{10011};

// The host's window is no window of the UI layer: the add-in's boxes stand
// over the desktop.
void showError(const Message& text) {
    mfcutil::widgets::showErrorMessage(nullptr, Product::getTitle(), getMessageText(text));
}

void reportFailure(uint32_t line) {
    try {
        reportCurrentException(CatchLocation{u"qor/entry/ToolpathGenerator", line});
    } catch (...) {
    }
}

// Clears the operation's associations and removes it from the table and the host.
void deleteOperation(uint32_t id) {
    MasterCam::removeAssociations(id);
    MasterCam::Operation::remove(id);
}

// The new operation's identifier in the cache's list for as long as the host
// keeps the operation.
class ListedOperation {
public:
    explicit ListedOperation(uint32_t id) : id_(id) { OperationCache::appendId(id); }
    ~ListedOperation() {
        if (!MasterCam::operationExists(id_)) {
            OperationCache::removeId(id_);
        }
    }
    ListedOperation(const ListedOperation&) = delete;
    ListedOperation& operator=(const ListedOperation&) = delete;

private:
    uint32_t id_;
};

// The record as the host first takes it: the hook flags, no host bookkeeping,
// no tool. Then current, without associations. False when the write fails.
bool prepareRecord(mastercam::Operation& operation) {
    operation.setHookFlagOn();
    operation.setHookFlagOff();
    operation.resetHostState();
    operation.clearToolSlot();
    if (!MasterCam::flush(operation)) {
        return false;
    }
    MasterCam::setCurrentOperation(operation.getId());
    MasterCam::removeAssociations(operation.getId());
    return true;
}

// The add-in's library and its entry points, in the order the host reads them.
void nameEntryPoints(mastercam::Operation& operation) {
    operation.setHookFileName(toNarrow(std::u16string(HOOK_FILE_NAME)));
    for (int kind : {mastercam::HOOK_MULTI_THREADABLE, mastercam::HOOK_PARAMETERS, mastercam::HOOK_TOOL,
                     mastercam::HOOK_REGENERATE, mastercam::HOOK_GEOMETRY, mastercam::HOOK_NO_TOOL,
                     mastercam::HOOK_UNUSED4, mastercam::HOOK_UNUSED5}) {
        operation.setHookName(kind, mastercam::hookEntryPointName(kind));
    }
}

// Runs the dialog on the operation; keeps it (selected alone, linked, a
// regeneration requested when asked for) or deletes it. Whether it was kept;
// `kept` is set as soon as the host holds it for good, before the request.
bool editAndKeep(uint32_t id, Parameters& parameters, bool& kept) {
    const mastercam::Operation operation(id);
    const uint32_t result = parametersDialog(operation, &parameters, true);
    if (result != ParametersPropertySheet::RESULT_OK && result != ParametersPropertySheet::RESULT_GENERATE) {
        deleteOperation(id);
        return false;
    }
    // The set's second option of the record is its "generate toolpath on close" box.
    const bool generate = result == ParametersPropertySheet::RESULT_GENERATE || parameters.secondOption;
    mastercam::Operation made(id);
    MasterCam::Operation::ensureAssociation(made);
    MasterCam::unselectAllOperations();
    made.setSelected(true);
    if (!MasterCam::flush(made)) {
        deleteOperation(id);
        return false;
    }
    kept = true;
    if (generate && !made.getOptionFlag()) {
        MasterCam::Operation::regenerateNCI(id);
    }
    return true;
}

// A failure part way leaves no half-made operation in the host: one the
// user has not accepted yet is removed.
void removeUnkept(uint32_t id, bool kept) noexcept {
    try {
        if (id != 0 && !kept && MasterCam::operationExists(id)) {
            deleteOperation(id);
            OperationCache::removeId(id);
        }
    } catch (...) {
    }
}

}  // namespace

bool ToolpathGenerator::createOperation(Strategy::Type strategy) noexcept {
    uint32_t made = 0;
    bool kept = false;
    try {
        if (!MasterCam::isMillingGroupA() && !MasterCam::isMillingGroupB()) {
            showError(NO_MILLING_GROUP);
            return false;
        }
        const uint32_t id = MasterCam::Operation::create();
        made = id;
        resetTraceLog();
        if (id == 0) {
            showError(CREATE_FAILED);
            return false;
        }
        ListedOperation listed(id);
        if (PartFileCache* cache = PartFileCache::getInstance()) {
            cache->forget(id);
        }
        mastercam::Operation operation(id);
        if (operation.isEmpty()) {
            return false;
        }
        if (!prepareRecord(operation)) {
            deleteOperation(id);
            return false;
        }
        if (strategy != Strategy::SWARF && !Strategy::isCurveBased(strategy) && isKeyDown(SHIFT_KEY)) {
            MasterCam::Operation::updateSurfaces(id, false);
        }
        Parameters parameters = Parameters::initializeOperation(id, strategy);
        operation = mastercam::Operation(id);
        nameEntryPoints(operation);
        // The initial set is stored with the name and comment: the dialog
        // stores a set only when it changed, and an operation accepted
        // unchanged would otherwise hold none.
        Parameters::exportToOperation(operation, parameters, true);
        if (!MasterCam::flush(operation)) {
            deleteOperation(id);
            return false;
        }
        return editAndKeep(id, parameters, kept);
    } catch (...) {
        reportFailure(__LINE__);
        removeUnkept(made, kept);
        return false;
    }
}

uint32_t ToolpathGenerator::createOperationFromParameters(const Parameters& parameters, uint32_t operationId,
                                                          uint32_t surfaceSource) noexcept {
    uint32_t id = operationId;
    bool kept = false;
    try {
        // A set without its strategy cannot make an operation.
        if (!parameters.contains(ParameterID::STRATEGY)) {
            return 0;
        }
        const auto strategy = parameters.get<Strategy::Type>(ParameterID::STRATEGY);
        if (id == 0) {
            id = MasterCam::Operation::create();
            if (id == 0) {
                return 0;
            }
        }
        if (PartFileCache* cache = PartFileCache::getInstance()) {
            cache->forget(id);
        }
        mastercam::Operation operation(id);
        if (operation.isEmpty()) {
            return 0;
        }
        if (!prepareRecord(operation)) {
            deleteOperation(id);
            return 0;
        }
        operation = mastercam::Operation(id);
        nameEntryPoints(operation);
        Parameters copy = parameters;
        copy.set(OPERATION_ID, static_cast<int32_t>(id));
        attachToolToOperation(id, copy);
        if (!Strategy::isCurveBased(strategy) && isKeyDown(SHIFT_KEY)) {
            const bool swarf = strategy == Strategy::SWARF;
            if (surfaceSource != 0) {
                mastercam::Geometry::attachSurfaces(id, mastercam::Geometry::getSurfaceNumbers(surfaceSource),
                                                    swarf, false);
            } else {
                MasterCam::Operation::updateSurfaces(id, swarf);
            }
        }
        operation = mastercam::Operation(id);
        Parameters::exportToOperation(operation, copy, true);
        if (!MasterCam::flush(operation)) {
            deleteOperation(id);
            return 0;
        }
        return editAndKeep(id, copy, kept) ? id : 0;
    } catch (...) {
        reportFailure(__LINE__);
        if (id != operationId) {
            removeUnkept(id, kept);
        }
        return 0;
    }
}

uint32_t ToolpathGenerator::importOperation(uint32_t operationId) noexcept {
    try {
        // The host's window is no window of the UI layer: the dialog and its
        // boxes stand over the desktop.
        const Validified<Parameters> imported = importParametersFromDocument(nullptr, MasterCam::getUnit());
        if (!imported.isValid()) {
            return 0;
        }
        Parameters set = *imported;
        adoptPartTool(set.tool);
        return createOperationFromParameters(set, operationId, 0);
    } catch (...) {
        reportFailure(__LINE__);
        return 0;
    }
}
