/*
 * Builds, moves and completes the parameter set of an operation. A new set writes its own entries,
 * fills the gaps from the built-in defaults, then resets the operation fields, some of which come
 * from the host when its source has numbers to give. Both move operations hand over the entries
 * and the tool first and leave the rest to one shared helper. Lengths given as a percentage of the
 * tool diameter are recomputed only on request, not when the tool changes.
 */
#include "qor/parameters/Parameters.h"

#include <atomic>
#include <utility>

#include "base/CodePage.h"
#include "qor/Product.h"
#include "qor/parameters/BuiltInDefaults.h"

namespace {
using ID = ParameterID;

// One pointer for the whole process, null until a source is installed; atomic, so it can be
// replaced while another thread is building a set.
std::atomic<HostOperationNumbersSource> hostNumbersSource{nullptr};
}  // namespace

void setHostOperationNumbersSource(HostOperationNumbersSource source) { hostNumbersSource.store(source); }

ToolSpecification Parameters::createTool(Unit unit) {
    ToolSpecification tool;
    tool.type = TOOL_UNSPECIFIED;
    tool.number = 1;
    tool.diameterOffset = 1;
    tool.lengthOffset = 1;
    tool.numberOfFlutes = 1;
    tool.capabilities = 3;  // finishing and roughing
    tool.taperAngle = 0;
    tool.spindleSpeed = 0;
    tool.coolant = 0;
    tool.cuttingFeedrate = 0;
    tool.plungeFeedrate = 0;
    tool.retractionFeedrate = 0;
    tool.unit = unit;
    // Inch sizes are round figures of their own, not conversions: 8 mm is about 0.315 in, yet the
    // inch tool gets 0.32.
    const bool inches = unit == UNIT_INCHES;
    tool.diameter = inches ? 0.32 : 8.0;
    tool.shaftDiameter = inches ? 0.32 : 8.0;
    tool.cornerRadius = inches ? 0.16 : 4.0;
    tool.fluteLength = inches ? 1.0 : 25.0;
    tool.shoulderLength = inches ? 1.6 : 40.0;
    tool.bodyLength = inches ? 2.0 : 50.0;
    return tool;
}

Parameters::Parameters() : tool(createTool(UNIT_MILLIMETERS)) { setOperationDefaults(); }

Parameters::Parameters(Strategy::Type strategy, Unit unit) : tool(createTool(unit)) {
    set(MAJOR, Product::getVersionMajor());
    set(MINOR, Product::getVersionMinor());
    set(MICRO, Product::getVersionMicro());
    set(BUILD, Product::getVersionBuild());
    set(STRATEGY, strategy);
    set(ID{10011}, 0);  // the operation's identifier, once it has one
    set(CREATION_TIME, getCreationTimeStamp());
    set(ID{10013}, 0);
    set(CODE_PAGE, getCodePage());
    set(ID{10018}, 0);

    // Entries the set writes itself; they agree with the built-in groups.
    const bool inches = unit == UNIT_INCHES;
    set(ID{66}, false);
    set(ID{67}, false);
    set(ID{20096}, strategy == Strategy::PENCIL ? 1.0 / 3.0 : 0.5);
    set(ID{68}, true);
    set(ID{59}, false);
    set(ID{20112}, 0.0);
    set(ID{74}, false);
    set(ID{20092}, inches ? 0.4 : 10.0);
    set(ID{20093}, inches ? 0.2 : 5.0);
    set(ID{20094}, 0.0);
    set(ID{20095}, inches ? 0.4 : 10.0);
    set(ID{60}, false);
    set(ID{61}, false);
    set(ID{62}, false);
    set(ID{20078}, inches ? 0.002 : 0.05);
    set(ID{20079}, inches ? 4000.0 : 100000.0);
    set(ID{20080}, inches ? 0.002 : 0.05);
    set(ID{20081}, inches ? 0.0004 : 0.01);
    set(ID{10019}, 0);
    set(ID{20082}, 0.0);
    set(ID{65}, false);
    set(ID{20076}, inches ? 0.0004 : 0.01);

    // Overwrite must stay false, or built-in values would replace the entries written above
    // wherever both hold the same identifier.
    addDefaults(strategy, unit, false);
    setOperationDefaults();
}

// Moving the base takes only the container part of `other`, so its coolant and tool can still be
// read afterwards.
Parameters::Parameters(Parameters&& other) noexcept
    : ParameterContainer(std::move(other)), coolant(other.coolant), tool(std::move(other.tool)) {
    takeOperationFields(other);
}

Parameters& Parameters::operator=(Parameters&& other) noexcept {
    // Without this guard a self-move would reach takeOperationFields with `other` being this same
    // set and clear its own tool texts.
    if (this != &other) {
        ParameterContainer::operator=(std::move(other));
        coolant = other.coolant;
        tool = std::move(other.tool);
        takeOperationFields(other);
    }
    return *this;
}

// Call it only after the tool has been moved, since it clears the source's tool texts. A field
// added to the class must be added here too: the defaulted copies pick it up, the moves do not.
void Parameters::takeOperationFields(Parameters& other) {
    // The moved-from texts are left empty, as callers rely on.
    other.tool.description.clear();
    other.tool.manufacturer.clear();
    other.tool.productId.clear();
    other.tool.hostName.clear();
    other.tool.hostText.clear();
    toolSlot = other.toolSlot;
    nciFileName = std::exchange(other.nciFileName, {});
    title = std::exchange(other.title, {});
    comment = std::exchange(other.comment, {});
    programNumber = other.programNumber;
    sequenceStart = other.sequenceStart;
    sequenceIncrement = other.sequenceIncrement;
    batch = other.batch;
    secondOption = other.secondOption;
    workView = other.workView;
    toolView = other.toolView;
    constructionView = other.constructionView;
    workOffset = other.workOffset;
    miscValues = other.miscValues;
}

void Parameters::setOperationDefaults() {
    // Inside a hook call a new operation takes the host's current numbers.
    const HostOperationNumbersSource source = hostNumbersSource.load();
    // The pointer is loaded once, so the null test and the call see the same one. No source and a
    // source without an answer both end in a default HostOperationNumbers.
    const std::optional<HostOperationNumbers> held = source != nullptr ? source() : std::nullopt;
    const HostOperationNumbers host = held.value_or(HostOperationNumbers());
    programNumber = host.programNumber;
    sequenceStart = host.sequenceStart;
    sequenceIncrement = host.sequenceIncrement;
    miscValues = host.miscValues;
    coolant = Coolant();
    batch = false;
    secondOption = true;
    workView = View();
    toolView = View();
    constructionView = View();
    workOffset = -1;
}

void Parameters::addDefaults(Strategy::Type strategy, Unit unit, bool overwrite) {
    merge(getBuiltInParameters(strategy, unit), overwrite);
}

namespace {

// Percent of the tool diameter, then the same value as a length.
constexpr int PERCENT_PAIRS[][2] = {{20027, 20026}, {20035, 20034}, {20042, 20041}, {20044, 20043},
                                    {20122, 20123}, {20124, 20125}, {20126, 20127}, {20128, 20129},
                                    {20130, 20131}, {20132, 20133}, {20149, 20150}, {20151, 20152},
                                    {20153, 20154}, {20155, 20156}};

}  // namespace

// Every length of a percentage pair from its percentage, but those `given` holds.
void Parameters::updateLengths(double diameter, const Parameters* given) {
    // With a diameter of 8, 50 percent gives 4. No length here is another pair's percentage, so
    // the order of the pairs does not matter. A pair with either half missing is left alone, not
    // completed.
    for (const auto& [percent, length] : PERCENT_PAIRS) {
        if (contains(ID{percent}) && contains(ID{length}) &&
            (given == nullptr || !given->contains(ID{length}))) {
            set(ID{length}, get<double>(ID{percent}) * diameter / 100);
        }
    }
}

// Call this after the diameter changes: validate reads the length 20041, not its percentage 20042.
void Parameters::updateAbsoluteValues(double diameter) { updateLengths(diameter, nullptr); }

void Parameters::updateAbsoluteValues(double diameter, const Parameters& given) {
    updateLengths(diameter, &given);
}

int32_t Parameters::getSurfaceSource() const { return get<int>(ID{10018}); }
