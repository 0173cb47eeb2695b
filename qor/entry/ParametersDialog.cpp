#include "qor/entry/ParametersDialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <vector>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Module.h"
#include "base/Validified.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Process.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/entry/FailureReporting.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/mastercam/HookParameters.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/manager/UpdateToolDialog.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace {

const Message EXCEPTION_CAPTION = "Exception";
const Message HOLDER_CAPTION = "Holder";
const Message HOLDER_NOT_TAKEN =
    "The tool did not take the chosen holder: the tool keeps its previous holder.";
const Message OUT_OF_MEMORY = "Memory depletion for memory allocation request of %1 bytes.";
const Message MEMORY_CORRUPTED = "Memory corruption detected.";
const Message UNEXPECTED_CPP_EXCEPTION = "Unexpected C++ exception occured.";
const Message UNEXPECTED_EXCEPTION = "Unexpected exception occured.";

constexpr uint32_t SHIFT_KEY = 2;
constexpr double TOOL_TOLERANCE = 1e-9;
constexpr char16_t PREVIOUS_PAGE[] = u"previous page";

// The entries the version stamp writes.
constexpr ParameterID OPERATION_ID{10011};
constexpr ParameterID ASSOCIATIONS{10013};

// The text of a failure while the sheet was shown, in the order the
// exceptions are told apart.
std::u16string describeSheetFailure() {
    try {
        throw;
    } catch (const NativeException& exception) {
        return exception.getMessage();
    } catch (const OutOfMemoryException& exception) {
        return format(getMessageText(OUT_OF_MEMORY), exception.requestSize);
    } catch (const MemoryException&) {
        return getMessageText(MEMORY_CORRUPTED);
    } catch (const Exception& exception) {
        return formatUnexpectedException(exception);
    } catch (const std::exception&) {
        return getMessageText(UNEXPECTED_CPP_EXCEPTION);
    } catch (...) {
        return getMessageText(UNEXPECTED_EXCEPTION);
    }
}

// The host's window is no window of the UI layer: the add-in's boxes stand
// over the desktop.
void showSheetFailure(const std::u16string& text) {
    mfcutil::widgets::showErrorMessage(nullptr, getMessageText(EXCEPTION_CAPTION), text);
}

bool near(double a, double b) { return std::fabs(a - b) < TOOL_TOLERANCE; }

// Whether the edited tool differs from the host's tool of its slot: its
// profile points and holder sections count, not the shaft sections the host
// derives from the arbor (a tool read back from the host always has them).
bool isToolChanged(const ToolSpecification& edited, const ToolSpecification& host) {
    return !(edited.type == host.type && edited.unit == host.unit && edited.number == host.number &&
             edited.hostName == host.hostName && near(edited.diameter, host.diameter) &&
             near(edited.cornerRadius, host.cornerRadius) && near(edited.taperAngle, host.taperAngle) &&
             near(edited.getStickout(), host.getStickout()) && near(edited.fluteLength, host.fluteLength) &&
             near(edited.shoulderLength, host.shoulderLength) && near(edited.bodyLength, host.bodyLength) &&
             near(edited.getProfileHeight(), host.getProfileHeight()) &&
             edited.customProfile == host.customProfile &&
             equalPoints2D(edited.holderSections, host.holderSections));
}

// The operation's previous tool with what the shared slot takes over from the
// edited one: kind, unit, number, comment, overall length and name.
ToolSpecification updatedSharedTool(const ToolSpecification& previous, const ToolSpecification& edited) {
    ToolSpecification tool = previous;
    tool.type = edited.type;
    tool.unit = edited.unit;
    tool.number = edited.number;
    tool.description = edited.description;
    tool.stickout = edited.getStickout();
    tool.hostName = edited.hostName;
    return tool;
}

// Registers the sheet for its operation while it is shown; an entry another
// sheet holds stays that sheet's.
class OpenSheet {
public:
    OpenSheet(uint32_t id, ParametersPropertySheet* sheet) : id_(id), sheet_(sheet) {
        enterModalSheet(id, sheet);
    }
    ~OpenSheet() { leaveModalSheet(id_, sheet_); }
    OpenSheet(const OpenSheet&) = delete;
    OpenSheet& operator=(const OpenSheet&) = delete;

private:
    uint32_t id_;
    ParametersPropertySheet* sheet_;
};

// Drops the library's reference on itself when the user held Shift while
// cancelling; the second such cancel finds none left.
void releaseResidentReference() {
    if (!isKeyDown(SHIFT_KEY) || Global::residentReferences == 0) {
        return;
    }
    if (--Global::residentReferences == 0) {
        freeLibrary(getThisModule());
    }
}

// The host's tool takes the chosen holder; the user hears when it refuses.
void giveHolder(uint32_t slot, const HolderSpecification& holder) {
    if (!Tool::setHolder(slot, holder)) {
        mfcutil::widgets::showErrorMessage(nullptr, getMessageText(HOLDER_CAPTION),
                                           getMessageText(HOLDER_NOT_TAKEN));
    }
}

// What settling the tool decided.
struct ToolSettlement {
    bool accepted = true;
    bool toolChanged = false;
};

// Brings the host's tool table in line with the accepted sheet; `working`
// holds the edited set and may take a new slot, or go back to `previous`.
ToolSettlement settleTool(uint32_t operationId, const ParametersPropertySheet& sheet,
                          const Parameters& previous, Parameters& working) {
    ToolSettlement settlement;
    const uint32_t slot = working.toolSlot;
    // Slot 0 is no tool of the host: nothing to compare or share; the write
    // makes the host tool from the set's.
    if (slot == 0) {
        return settlement;
    }
    settlement.toolChanged = isToolChanged(working.tool, Tool::getToolFromSlot(slot));
    HolderSpecification holder;
    HolderSpecification hostHolder;
    const bool hasHolder = Tool::getHolder(slot, hostHolder);
    bool holderChanged = false;
    if (sheet.isHolderModified()) {
        sheet.getHolder(holder);
        // The default holder has no identifier, as a tool without a holder:
        // chosen for such a tool, it is still a change.
        holderChanged = !hasHolder || holder.getId() != hostHolder.getId();
    }
    if (!settlement.toolChanged && !holderChanged) {
        return settlement;
    }
    if (!Tool::isUsedByOtherOperations(operationId, slot)) {
        Tool::setTool(slot, working.tool);
        if (holderChanged) {
            giveHolder(slot, holder);
        }
        return settlement;
    }
    UpdateToolDialog question;
    switch (question.DoModal()) {
        case UpdateToolDialog::CREATE: {
            const uint32_t created = Tool::createToolAt(working.tool, slot);
            // The new tool comes without a holder: it takes the chosen one,
            // or the one the shared tool has.
            if (created != 0 && (holderChanged || hasHolder)) {
                giveHolder(created, holderChanged ? holder : hostHolder);
            }
            working.toolSlot = created;
            break;
        }
        case UpdateToolDialog::UPDATE:
            if (settlement.toolChanged) {
                Tool::setTool(slot, updatedSharedTool(previous.tool, working.tool));
            }
            if (holderChanged) {
                giveHolder(slot, holder);
            }
            MasterCam::updateToolOfOperations(static_cast<int32_t>(slot));
            break;
        default:
            working = previous;
            settlement = {false, false};
            break;
    }
    return settlement;
}

// Version, operation, time and geometry of a changed set.
void stampChangedSet(Parameters& set, uint32_t operationId) {
    Parameters::stampVersion(set);
    set.set(OPERATION_ID, static_cast<int32_t>(operationId));
    set.set(ParameterID::CREATION_TIME,
            static_cast<int32_t>(static_cast<uint32_t>(DateTime::now().getValue())));
    set.set(ASSOCIATIONS, static_cast<int32_t>(mastercam::Geometry::countAssociations(operationId)));
}

// The set describes the tool the host will use: what the host's tool of its
// slot says of kind, capabilities, sizes, flutes, number and unit.
void takeHostTool(Parameters& set) {
    const ToolSpecification host = Tool::getToolFromSlot(set.toolSlot);
    ToolSpecification& tool = set.tool;
    tool.type = host.type;
    tool.capabilities = host.capabilities;
    tool.diameter = host.diameter;
    tool.cornerRadius = host.cornerRadius;
    tool.taperAngle = host.taperAngle;
    tool.fluteLength = host.fluteLength;
    tool.numberOfFlutes = host.numberOfFlutes;
    tool.number = host.number;
    tool.unit = host.unit;
}

void writeOperation(const mastercam::Operation& operation, Parameters& set, bool accepted, bool changed,
                    const ParametersPropertySheet& sheet) {
    if (accepted && sheet.getToolSlot() == 0) {
        if (const uint32_t created = Tool::createTool(set.tool); created != 0) {
            set.toolSlot = created;
        }
    }
    takeHostTool(set);
    Parameters::exportToOperation(operation, set, changed);
    mastercam::Operation record = operation;
    for (int kind : {mastercam::HOOK_MULTI_THREADABLE, mastercam::HOOK_PARAMETERS, mastercam::HOOK_TOOL,
                     mastercam::HOOK_REGENERATE, mastercam::HOOK_GEOMETRY, mastercam::HOOK_NO_TOOL,
                     mastercam::HOOK_UNUSED4, mastercam::HOOK_UNUSED5}) {
        record.setHookName(kind, mastercam::hookEntryPointName(kind));
    }
    record.setHookFlagOn();
    record.setHookFlagOff();
    OperationCache::setParameters(operation.getId(), set);
    MasterCam::Operation::ensureAssociation(operation);
    MasterCam::flush(operation);
}

void rememberPage(const ParametersPropertySheet& sheet) {
    const std::u16string page = sheet.getActivePageKey();
    Options::options().setPreviousDialogPage(page);
    RegistryKey::open(RegistryKey::kCurrentUser, getParametersDialogKey(), RegistryKey::kWrite,
                      RegistryKey::kDefaultView)
        .setText(PREVIOUS_PAGE, page);
}

// Reads an integer entry; `fallback` when the set lacks it.
int32_t integerOf(const Parameters& set, ParameterID id, int32_t fallback) {
    return set.contains(id) ? set.get<int32_t>(id) : fallback;
}

}  // namespace

std::u16string getParametersDialogKey() { return Product::getRegistryKey() + u"\\ui\\parameters dialog"; }

uint32_t parametersDialog(const mastercam::Operation& operation, Parameters* parameters,
                          bool showGenerationButton) noexcept {
    if (parameters == nullptr) {
        return 0;
    }
    try {
        const uint32_t id = operation.getId();
        std::unique_ptr<ParametersPropertySheet> sheet;
        try {
            const ApplicationContext* context = ApplicationContext::getInstance();
            sheet = std::make_unique<ParametersPropertySheet>(
                context != nullptr ? context->getDocument() : nullptr, operation, *parameters,
                ParametersPropertySheet::MODE_EDIT, false, nullptr);
        } catch (...) {
            return 0;
        }
        sheet->setShowGenerationButton(showGenerationButton);
        sheet->setDialogPageName(Options::options().getPreviousDialogPage());
        sheet->prepare();

        Parameters working = *parameters;
        intptr_t result = ParametersPropertySheet::RESULT_CANCEL;
        {
            OpenSheet open(id, sheet.get());
            try {
                result = sheet->DoModal();
            } catch (...) {
                showSheetFailure(describeSheetFailure());
                result = ParametersPropertySheet::RESULT_CANCEL;
            }
        }
        bool accepted = result == ParametersPropertySheet::RESULT_OK ||
                        result == ParametersPropertySheet::RESULT_GENERATE;
        bool toolChanged = false;
        if (accepted) {
            sheet->getParameters(working);
            const ToolSettlement settlement = settleTool(id, *sheet, *parameters, working);
            accepted = settlement.accepted;
            toolChanged = settlement.toolChanged;
        } else {
            releaseResidentReference();
        }

        bool changed = false;
        mastercam::Operation record = operation;
        if (sheet->isGeometryModified()) {
            changed = true;
            record.setDirty();
            working.set(ParameterID::SURFACES_MODIFIED, true);
            working.set(ParameterID::CHAINS_CHANGED, true);
        } else if (toolChanged) {
            changed = true;
            record.setDirty();
        } else if (compareParameters(working, *parameters) != PARAMETERS_EQUAL) {
            changed = true;
            record.setDirty();
        }

        const ParameterContainer previousEntries = *parameters;
        if (accepted) {
            *parameters = working;
        }
        if (changed) {
            markDependentRestMaterialOperations(id);
            stampChangedSet(*parameters, id);
        } else {
            static_cast<ParameterContainer&>(*parameters) = previousEntries;
        }

        uint32_t answer = 0;
        if (accepted || changed) {
            writeOperation(operation, *parameters, accepted, changed, *sheet);
            answer = static_cast<uint32_t>(result);
        }
        if (accepted) {
            rememberPage(*sheet);
        }
        sheet.reset();
        MasterCam::clearStatusBar();
        return answer;
    } catch (...) {
        try {
            reportCurrentException(
                CatchLocation{u"qor/entry/ParametersDialog", static_cast<uint32_t>(__LINE__)});
        } catch (...) {
        }
        return 0;
    }
}

bool parametersEntry() noexcept {
    try {
        OperationCache::refresh();
        if (!MasterCam::updateCurrentOperation()) {
            return false;
        }
        const mastercam::Operation operation(MasterCam::getCurrentOperationId());
        if (operation.isEmpty()) {
            return false;
        }
        Validified<Parameters> loaded;
        if (!loadHookParameters(loaded, operation.getId()).isValid()) {
            return false;
        }
        Parameters copy = *loaded;
        const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getParametersDialogKey(),
                                                  RegistryKey::kRead, RegistryKey::kDefaultView);
        const Validified<std::u16string> page = key.getText(std::u16string(PREVIOUS_PAGE));
        Options::options().setPreviousDialogPage(page.isValid() ? *page : std::u16string());
        const uint32_t result = parametersDialog(operation, &copy, false);
        if (result == ParametersPropertySheet::RESULT_OK ||
            result == ParametersPropertySheet::RESULT_GENERATE) {
            MasterCam::flush(operation);
            return true;
        }
        return false;
    } catch (...) {
        try {
            reportCurrentException(
                CatchLocation{u"qor/entry/ParametersDialog", static_cast<uint32_t>(__LINE__)});
        } catch (...) {
        }
        return false;
    }
}

void markDependentRestMaterialOperations(uint32_t operationId) {
    std::set<uint32_t> marked{operationId};
    const uint32_t editedPosition = mastercam::Operation(operationId).getIndex();
    // The host's list, read no further than the cache's own count of it.
    std::vector<uint32_t> candidates = MasterCam::getOperationIds();
    candidates.resize(std::min(candidates.size(), OperationCache::getIds().size()));
    for (const uint32_t candidate : candidates) {
        if (mastercam::Operation(candidate).getIndex() < editedPosition || marked.contains(candidate)) {
            continue;
        }
        Validified<Parameters> set = OperationCache::findParameters(candidate);
        if (!set.isValid()) {
            continue;
        }
        // The walk ends without marking at a chain that leaves the
        // operations or comes back to itself.
        std::vector<uint32_t> walk;
        std::set<uint32_t> onWalk;
        uint32_t current = candidate;
        for (;;) {
            walk.push_back(current);
            onWalk.insert(current);
            if (integerOf(*set, ParameterID::REST_MATERIAL_SOURCE, 0) != 1) {
                break;
            }
            const auto source =
                static_cast<uint32_t>(integerOf(*set, ParameterID::REST_MATERIAL_OPERATION_ID, 0));
            if (source == 0 || source == current) {
                break;
            }
            if (marked.contains(source)) {
                for (const uint32_t id : walk) {
                    MasterCam::setOperationDirty(id);
                    MasterCam::updateOperation(id);
                    marked.insert(id);
                }
                break;
            }
            if (onWalk.contains(source)) {
                break;
            }
            set = OperationCache::findParameters(source);
            if (!set.isValid()) {
                break;
            }
            current = source;
        }
    }
}
