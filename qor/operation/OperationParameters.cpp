/*
 * Carries a parameter set into and out of a host operation. A new operation starts in
 * initializeOperation, which builds or takes a set and gives the operation a tool slot;
 * attachToolToOperation instead finds or makes a slot for the tool that a given set brings.
 * loadFromOperation decodes the operation's data block, upgrades the result and adds the fields
 * the host keeps itself, and exportToOperation writes both back, so a field added to one of the
 * two needs a look at the other. The home position only goes outward: a chain listener collects it
 * and the export stores it as the start point.
 */
#include "qor/operation/OperationParameters.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/document/DefaultParameters.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationReading.h"
#include "qor/mastercam/Tool.h"
#include "qor/operation/LegacyParameters.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"

namespace {

// The chain role whose first point is the operation's home position.
constexpr int kHomeChainType = 6;  // 'H'
constexpr int32_t kPointEntity = 1;
// The host's identifier of the operation the set belongs to.
constexpr ParameterID kOperationIdEntry{10011};
// The value written into the operation's link flag.
constexpr ParameterID kLinkFlagEntry{10013};

// This text and the next are looked up separately and joined with a blank line into one question
// by attachToolToOperation.
const Message TOOL_NUMBER_TAKEN =
    "A tool with the imported tool number available exists in the part tool table.";
const Message OVERWRITE_TOOL = "Do you want to overwrite the tool?";
const Message TOOL_CAPTION = "Tool";

// The first slot of the part's tool list whose tool satisfies `match`; 0 when none does.
template <typename Match>
uint32_t findToolSlot(Match match) {
    for (uint32_t slot : Tool::getToolSlots()) {
        if (match(Tool::getToolFromSlot(slot))) {
            return slot;
        }
    }
    return 0;
}

// A set's tool without feeds or spindle speed (one read from a document) cuts
// with those of the host's tool it is given: the part's tool it names, or
// what the host gave the tool made of it.
void takeMissingFeeds(ToolSpecification& tool, const ToolSpecification& host) {
    // Each pair holds a pointer into the set's tool, so the loop writes through to `tool`. The
    // values are judged one by one: with a spindle speed of 0 and a cutting feed of 500, the speed
    // comes from the host's tool and the 500 stays.
    for (auto [value, hosts] : {std::pair{&tool.spindleSpeed, host.spindleSpeed},
                                std::pair{&tool.cuttingFeedrate, host.cuttingFeedrate},
                                std::pair{&tool.plungeFeedrate, host.plungeFeedrate},
                                std::pair{&tool.retractionFeedrate, host.retractionFeedrate}}) {
        // The negated test makes a NaN count as missing along with zero and negative values; `<=
        // 0` would let a NaN through.
        if (!(*value > 0)) {
            *value = hosts;
        }
    }
}

// Reads slot and tool together, because exportToOperation hands the two to setTool as a pair.
void readTool(const mastercam::Operation& operation, Parameters& set) {
    set.toolSlot = static_cast<uint32_t>(operation.getToolSlot());
    set.tool = readOperationTool(operation);
}

void readOperationFields(const mastercam::Operation& operation, Parameters& set) {
    readTool(operation, set);
    set.nciFileName = toWide(operation.getNciFileName());
    set.title = toWide(operation.getName());
    set.comment = toWide(operation.getComment());
    set.programNumber = static_cast<uint32_t>(operation.getProgramNumber());
    set.sequenceStart = static_cast<uint32_t>(operation.getSequenceStart());
    set.sequenceIncrement = static_cast<uint32_t>(operation.getSequenceIncrement());
    set.batch = operation.getOptionFlag();
    // The host holds a number here and the set a flag: any nonzero value reads as true, and the
    // export writes true back as 1.
    set.secondOption = operation.getOptionFlag2() != 0;
    // Each of the three readings passes the named view's number first and the system view's number
    // second. Both are plain integers, so a swap would compile unnoticed.
    set.workView =
        readOperationView(operation.getWcsNumber(), operation.getWcsViewNumber(), operation.getWcsOrigin());
    set.toolView = readOperationView(operation.getToolPlaneNumber(), operation.getToolPlaneViewNumber(),
                                     operation.getToolPlaneOrigin());
    set.workOffset = operation.getWorkOffset();
    set.constructionView =
        readOperationView(operation.getConstructionPlaneNumber(), operation.getConstructionPlaneViewNumber(),
                          operation.getConstructionPlaneOrigin());
    set.coolant = operation.getCoolant();
    set.miscValues = operation.getMiscValues();
}

// The view of the document's active plane: a named view, or the plane's
// origin with the system view of its number.
Parameters::View activeView(int32_t viewNumber, int32_t planeNumber, const Vector3D& origin) {
    return readOperationView(viewNumber, planeNumber, origin);
}

// Writes a view's origin, then the named view or, without one, the plane.
template <typename SetOrigin, typename SetNumber, typename SetView>
void writeView(const Parameters::View& view, SetOrigin setOrigin, SetNumber setNumber, SetView setView) {
    // The origin is written in both cases, but only one of the numbers is: viewNumber 3 calls
    // setNumber(3) and ignores planeNumber, while viewNumber 0 with planeNumber 1 calls
    // setView(1).
    setOrigin(view.origin);
    if (view.viewNumber != 0) {
        setNumber(static_cast<int32_t>(view.viewNumber));
    } else {
        setView(static_cast<int32_t>(view.planeNumber));
    }
}

// The filter is on only when beta mode, the ARC_FILTER_MASTERCAM preference and a nonzero fitting
// mode in the set come together. Tolerance, radii and plane options are filled in even when it is
// off.
mastercam::FilterSettings makeFilterSettings(const Parameters& set) {
    const Options& options = Options::options();
    // Without beta mode the arc-filter preference counts as "none".
    int32_t arcFilter = options.getBetaMode() ? options.getArcFilter() : Options::ARC_FILTER_NONE;
    mastercam::FilterSettings filter;
    filter.on = arcFilter == Options::ARC_FILTER_MASTERCAM &&
                set.get<int32_t>(ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE) != 0;
    filter.value1 = set.get<double>(ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE);
    filter.value2 = set.get<double>(ParameterID::TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS);
    filter.value3 = set.get<double>(ParameterID::TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS);
    filter.count = 512;
    // The set's flags say that a plane is disabled and the filter's options say the opposite, so
    // each is inverted: DISABLE_XZ true gives option2 false.
    filter.option1 = !set.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XY);
    filter.option2 = !set.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XZ);
    filter.option3 = !set.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_YZ);
    filter.option4 = false;
    return filter;
}

// Reduces the rest material entries to a kind and a source. An operation named directly, or a
// previous one that is a stock model, goes out as the source with kind 0. With operation 12
// stored, PREVIOUS set and 12 no stock model, the result is source 0 and kind 1, or kind 3 when
// GROUP is set too.
void writeRestMaterialSource(mastercam::Operation& operation, const Parameters& set) {
    int32_t source = 0;
    int32_t mode = 0;
    if (set.get<int32_t>(ParameterID::REST_MATERIAL_SOURCE) == 1) {
        const int32_t from = set.get<int32_t>(ParameterID::REST_MATERIAL_OPERATION_ID);
        if (!set.get<bool>(ParameterID::REST_MATERIAL_OPERATION_PREVIOUS)) {
            source = from;
        } else if (mastercam::Operation(from).isStockModel()) {
            source = from;
        } else {
            mode = set.get<bool>(ParameterID::REST_MATERIAL_OPERATION_GROUP) ? 3 : 1;
        }
    }
    // Both values are written even when they are 0, so that those of an earlier export do not
    // outlive a change in the set.
    operation.setRestMaterialKind(mode);
    operation.setRestMaterialSource(source);
}

}  // namespace

// Decides whether the members of the chain count. A chain of another role also returns true, which
// lets the traversal go on while onEntity passes over its members.
bool GetHomePosition::onChain(const mastercam::ChainManager::Chain& chain) {
    active_ = chain.point && chain.getType() == kHomeChainType;
    return true;
}

bool GetHomePosition::onChainEnd() { return true; }

bool GetHomePosition::onEntity(bool /*reversed*/, mastercam::Entity& entity) {
    if (!active_) {
        return true;
    }
    // False ends the traversal; getHomePosition then returns an unset position and drops a point
    // collected before.
    if (static_cast<int32_t>(entity.getType()) != kPointEntity) {
        return false;
    }
    // Later points are still checked for their type but no longer stored: (1, 2, 3) followed by
    // (4, 5, 6) leaves (1, 2, 3).
    if (!position_.set) {
        const Vector3D point = entity.getPoint();
        position_ = {point.x, point.y, point.z, true};
    }
    return true;
}

mastercam::StartPoint getHomePosition(uint32_t operationId) {
    GetHomePosition listener;
    // The result of the traversal must be tested before the position is used, since the listener
    // may hold a point from a walk that was stopped.
    if (!mastercam::ChainManager(operationId).traverse(&listener)) {
        return {};
    }
    return listener.getPosition();
}

// Replaces the version a set came with by that of the running product. Only initializeOperation
// calls it here; exportToOperation writes whatever version the set carries.
void Parameters::stampVersion(Parameters& set) {
    set.set(ParameterID::MAJOR, Product::getVersionMajor());
    set.set(ParameterID::MINOR, Product::getVersionMinor());
    set.set(ParameterID::MICRO, Product::getVersionMicro());
    set.set(ParameterID::BUILD, Product::getVersionBuild());
}

// Builds the set from the strategy's defaults in the host's unit and leaves the work on the
// operation to the other overload. The strategy is written over the loaded defaults, so the set
// names the one asked for whatever they hold.
Parameters Parameters::initializeOperation(uint32_t operationId, Strategy::Type strategy) {
    traceLog(
        TRACE_OPERATIONS | TRACE_OPEN,
        "Parameters Parameters::initializeOperation(unsigned int operationId, Strategy::Type strategy)\n");
    traceLog(TRACE_OPERATIONS, "loadDefaultParameters(strategy, MasterCam::getUnit())\n");
    Parameters set = loadDefaultParameters(strategy, MasterCam::getUnit());
    set.set(ParameterID::STRATEGY, static_cast<int32_t>(strategy));
    set.title = getStrategyDisplayName(strategy) + u" " + DateTime::now().toLocal().toShortTimeText();
    // The active planes go into the set only; the operation receives them when the set is
    // exported.
    set.workView = activeView(MasterCam::getActiveWcsNumber(), MasterCam::getActiveWcsViewNumber(),
                              MasterCam::getActiveWcsOrigin());
    set.toolView = activeView(MasterCam::getActiveToolPlaneNumber(), MasterCam::getActiveToolViewNumber(),
                              MasterCam::getActiveToolPlaneOrigin());
    set.constructionView = activeView(MasterCam::getActiveConstructionPlaneNumber(),
                                      MasterCam::getActiveConstructionViewNumber(),
                                      MasterCam::getActiveConstructionPlaneOrigin());
    traceLog(TRACE_OPERATIONS, "loadDefaultParameters -> initializeOperation(operationId, parameters)\n\n\n");
    return initializeOperation(operationId, set);
}

// Works on a copy: `given` stays as it was, and the slot, tool and version found here exist only
// in the returned set, which the caller has to keep.
Parameters Parameters::initializeOperation(uint32_t operationId, const Parameters& given) {
    traceLog(TRACE_OPERATIONS, "Parameters::initializeOperation\n");
    mastercam::Operation operation(operationId);
    Parameters set = given;
    stampVersion(set);
    set.set(kOperationIdEntry, operationId);
    set.nciFileName = toWide(operation.getNciFileName());
    operation.setSelected(true);
    operation.setToolSlot(static_cast<int32_t>(Tool::findToolInLibrary()));
    // The slot is read back from the operation, so the set records what the operation really
    // holds. When it is 0, the set keeps the tool, slot and coolant it was given.
    const int32_t slot = operation.getToolSlot();
    if (slot != 0) {
        traceLog(TRACE_OPERATIONS, "operation.getToolSlot() > 0 (%d)\n", slot);
        set.tool = Tool::getToolFromSlot(static_cast<uint32_t>(slot));
        set.toolSlot = static_cast<uint32_t>(slot);
        if (MasterCam::isFeedCalculationFromTool()) {
            set.coolant = set.tool.hostCoolant;
        }
        // Has to follow the assignment of set.tool, since it must get the diameter of the tool
        // just taken and not that of the given set.
        set.updateAbsoluteValues(set.tool.diameter);
    }
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "Parameters::initializeOperation -> return parameters\n");
    return set;
}

// `out` receives the set only when the whole load succeeds. A false for a zero identifier, an
// empty operation or one that is no hook operation leaves `out` untouched; later failures go
// through fail(), which clears it down to the version entries.
bool Parameters::loadFromOperation(uint32_t id, Parameters& out, std::vector<std::u16string>& warnings) {
    if (id == 0) {
        return false;
    }
    const mastercam::Operation operation(id);
    if (operation.isEmpty() || !operation.isHookOperation()) {
        return false;
    }
    const mastercam::MetaBlock block = mastercam::loadMetaBlock(operation);
    Parameters stored;
    // The caller of a failed load learns the version the stored set names.
    const auto fail = [&stored, &out] {
        out = Parameters();
        for (const ParameterID entry :
             {ParameterID::MAJOR, ParameterID::MINOR, ParameterID::MICRO, ParameterID::BUILD}) {
            if (stored.contains(entry)) {
                out.set(entry, stored.getInteger(entry));
            }
        }
        return false;
    };
    const bool legacy = block.content == mastercam::MetaContent::LEGACY_CURRENT ||
                        block.content == mastercam::MetaContent::LEGACY_LEGACY2;
    if (legacy) {
        if (!importLegacyParameters(operation, stored)) {
            return fail();
        }
    } else if (block.content != mastercam::MetaContent::STREAM) {
        return fail();
    } else if (std::u16string error; !readParameterStream(block.bytes, stored, error)) {
        // A stream can fail without a message; the load then returns false and adds no warning.
        if (!error.empty()) {
            warnings.push_back(error);
        }
        return fail();
    }
    try {
        Parameters upgraded;
        // An upgrade replaces the whole set, so it must run before the operation's fields are
        // read; values read earlier could be lost with the old set. When it returns false, the
        // stored set is used as it is.
        if (stored.upgrade(upgraded, warnings)) {
            stored = std::move(upgraded);
        }
        // A legacy record carries the operation's fields itself.
        if (!legacy) {
            readOperationFields(operation, stored);
        }
        // Comes after the upgrade because the strategy and unit that select the defaults must be
        // those of the upgraded set.
        stored.addDefaults(stored.get<Strategy::Type>(ParameterID::STRATEGY),
                           stored.get<Unit>(ParameterID::UNIT), false);
    } catch (const std::out_of_range&) {
        return fail();  // a stored set without its version or strategy
    }
    out = std::move(stored);
    return true;
}

bool Parameters::exportToOperation(mastercam::Operation operation, const Parameters& set, bool storeStream) {
    if (operation.isEmpty()) {
        traceLog(TRACE_OPERATIONS, "Parameters::exportToOperation() - return false\n");
        return false;
    }
    // Encoded before the operation is changed, so an exception raised here leaves the operation as
    // it was. The bytes are stored only when storeStream is true; the host's own fields are
    // written either way.
    const std::vector<uint8_t> stream = writeParameterStream(set);
    operation.setTool(static_cast<int32_t>(set.toolSlot), set.tool);
    operation.setParameterText(toNarrow(set.get<std::u16string>(ParameterID::GEOMETRY_SOURCE_URL)));
    if (storeStream) {
        // A set too large for the block throws and leaves the old bytes.
        mastercam::saveMetaBlock(operation, stream);
    }
    operation.clearLegacyArea();
    operation.setName(toNarrow(set.title));
    operation.setComment(toNarrow(set.comment));
    operation.setProgramNumber(static_cast<int32_t>(set.programNumber));
    operation.setSequenceStart(static_cast<int32_t>(set.sequenceStart));
    operation.setSequenceIncrement(static_cast<int32_t>(set.sequenceIncrement));
    operation.setOptionFlag(set.batch);
    operation.setOptionFlag2(set.secondOption ? 1 : 0);
    operation.setNciFileName(toNarrow(set.nciFileName));
    operation.setLinkFlag(set.get<int32_t>(kLinkFlagEntry));
    writeRestMaterialSource(operation, set);
    operation.setCoolant(set.coolant);
    writeView(
        set.workView, [&](const Vector3D& o) { operation.setWcsOrigin(o); },
        [&](int32_t n) { operation.setWcsByNumber(n); }, [&](int32_t v) { operation.setWcsBySystemView(v); });
    writeView(
        set.toolView, [&](const Vector3D& o) { operation.setToolPlaneOrigin(o); },
        [&](int32_t n) { operation.setToolPlaneByNumber(n); },
        [&](int32_t v) { operation.setToolPlaneBySystemView(v); });
    operation.setWorkOffset(set.workOffset);
    writeView(
        set.constructionView, [&](const Vector3D& o) { operation.setConstructionPlaneOrigin(o); },
        [&](int32_t n) { operation.setConstructionPlaneByNumber(n); },
        [&](int32_t v) { operation.setConstructionPlaneBySystemView(v); });
    operation.setLinkingOption(set.get<bool>(ParameterID::FORCE_TOOL_CHANGE));
    // Taken from the operation's chains at each export, not from the set. Without a usable home
    // chain an unset start point is written over the former one.
    operation.setStartPoint(getHomePosition(operation.getId()));
    operation.setMiscValues(set.miscValues);
    operation.setToolpathOption(set.get<bool>(ParameterID::TOOLPATH_COMPENSATION));
    operation.setFilterSettings(makeFilterSettings(set));
    traceLog(TRACE_OPERATIONS, "Parameters::exportToOperation() - return true\n");
    return true;
}

void attachToolToOperation(uint32_t operationId, Parameters& set) {
    mastercam::Operation operation(operationId);
    operation.setSelected(true);
    set.nciFileName = toWide(operation.getNciFileName());
    // A reference to the set's tool, not a copy: a change of set.tool.number further down is seen
    // by createTool through it.
    const ToolSpecification& wanted = set.tool;
    const uint32_t numbered =
        findToolSlot([&](const ToolSpecification& tool) { return tool.number == wanted.number; });
    uint32_t slot = 0;
    if (numbered != 0) {
        // The equivalence test ignores feeds and spindle speed, so a set's tool that lacks them
        // can still match without a question to the user.
        if (isEquivalentTool(Tool::getToolFromSlot(numbered), wanted)) {
            slot = numbered;
        } else if (askHostQuestion(
                       getMessageText(TOOL_NUMBER_TAKEN) + u"\n\n" + getMessageText(OVERWRITE_TOOL),
                       getMessageText(TOOL_CAPTION))) {
            slot = numbered;
            if (Tool::isUsedByOperations(slot)) {
                Tool::setTool(slot, wanted);
                MasterCam::copyToolToOperations(static_cast<int32_t>(slot), 0);
            }
        } else {
            const int32_t unit = MasterCam::getUnit();
            // The tool comes by value, so setting its unit leaves the part's tool alone.
            // isEquivalentTool compares the number too: this search finds a tool of the same
            // number in a later slot, or one that matches only once its unit is set.
            slot = findToolSlot([&](ToolSpecification tool) {
                tool.setUnit(unit);
                return isEquivalentTool(tool, wanted);
            });
        }
    }
    if (slot == 0) {
        // The part's tool keeps its number: a second tool of that number
        // would be the first one to the machine's tool change.
        if (numbered != 0) {
            set.tool.number = static_cast<uint32_t>(Tool::getFreeToolNumber(1));
        }
        slot = Tool::createTool(wanted);
    }
    // Read back after the slot is settled, so that a tool just created supplies what the host gave
    // it. With slot 0 the set's tool stays as it is, and 0 is written to both the set and the
    // operation.
    if (slot != 0) {
        const ToolSpecification host = Tool::getToolFromSlot(slot);
        takeMissingFeeds(set.tool, host);
        // A tool of no kind is made as the kind the host gives it, which the
        // operation then cuts with (the sheet accepts no tool without a kind).
        if (set.tool.type == TOOL_UNSPECIFIED) {
            set.tool.type = host.type;
        }
    }
    set.toolSlot = slot;
    operation.setToolSlot(static_cast<int32_t>(slot));
}
