// The text parameters that label an operation's NCI with what made it.

#include <exception>
#include <string>

#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "qor/Product.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/regeneration/Regenerate.h"

namespace {

// These numbers go into the NCI as they stand, so renumbering one changes what is written.
enum NCIParameter : int32_t {
    PRODUCT = 30800,
    BUILD = 30801,
    STRATEGY_NAME = 30820,
    TOLERANCE = 30821,
    STOCK_TO_LEAVE = 30822,
    AXIAL_STOCK_TO_LEAVE = 30823,
    STRATEGY_NUMBER = 30824,
    CLEARANCE_HEIGHT = 30830,
    RETRACT_HEIGHT = 30832,
    STEPDOWN = 30840,
    STEPOVER = 30841,
};

// The number written comes from this table, not from the enum value, so a change in Strategy::Type
// does not alter it.
struct StrategyLabel {
    Strategy::Type strategy;
    const char16_t* name;
    int32_t number;
};

// The strategies the NCI names; drilling and parallel roughing go unnamed.
constexpr StrategyLabel kLabels[] = {
    {Strategy::CONTOUR, u"contour", 1},
    {Strategy::POCKET, u"pocket", 2},
    {Strategy::HORIZONTAL_CLEARING, u"horizontal", 3},
    {Strategy::SCALLOP, u"scallop", 4},
    {Strategy::PENCIL, u"pencil", 5},
    {Strategy::PARALLEL, u"parallel", 6},
    {Strategy::RADIAL, u"radial", 7},
    {Strategy::SPIRAL, u"spiral", 8},
    {Strategy::ADAPTIVE_CLEARING, u"adaptive", 9},
    {Strategy::ADAPTIVE_CLEARING_2D, u"adaptive2d", 10},
    {Strategy::CONTOUR_2D, u"contour2d", 11},
    {Strategy::POCKET_2D, u"pocket2d", 12},
    {Strategy::SWARF, u"swarf", 13},
    {Strategy::FACING, u"facing", 14},
    {Strategy::PROJECT, u"project", 15},
    {Strategy::HYBRID, u"hybrid", 16},
    {Strategy::MORPH, u"morph", 17},
};

// Returns null for a strategy without a row; the caller then writes neither name nor number, and
// this is no failure.
const StrategyLabel* findLabel(int32_t strategy) {
    for (const StrategyLabel& label : kLabels) {
        if (label.strategy == strategy) {
            return &label;
        }
    }
    return nullptr;
}

// Swarf's cutting modes 0 and 6 take no stepdown.
bool swarfStepsDown(int32_t cuttingMode) { return cuttingMode != 0 && cuttingMode != 6; }

}  // namespace

// Called by writeToolpath before the document is begun, and a false answer marks the run as
// failed. Labels are added one by one, so those added before an exception stay with the writer.
bool Regenerate::storeNCIParameters(mastercam::BinaryNCIWriter* writer) {
    traceLog(TRACE_REGENERATION, "Regenerate::storeNCIParameters()\n");
    if (writer == nullptr) {
        return false;
    }
    try {
        // A value the strategy's set lacks is left out, and a switch it lacks
        // counts as off: the sets of some strategies hold no tolerance or
        // stock, and their NCI is no worse for a label less.
        auto add = [&](int32_t number, ParameterID id) {
            // The test has to come before get, which throws for a parameter the set lacks and
            // would end the whole labelling.
            if (parameters.contains(id)) {
                writer->addParameter(number, toText(parameters.get<double>(id)));
            }
        };
        // Serves the trace lines only: a missing value is traced as empty text, while add writes
        // no label for it.
        auto text = [&](ParameterID id) {
            return parameters.contains(id) ? toText(parameters.get<double>(id)) : std::u16string();
        };
        writer->addParameter(PRODUCT, u"QOR");
        const std::u16string build = toText(Product::getVersionBuild());
        writer->addParameter(BUILD, build);
        traceLog(TRACE_REGENERATION, "Version::getRevision - %s\n", toUTF8(build));

        // The strategy is read without a contains test, so it is the one value the set must hold.
        // Without it the function returns false, with product and build already added.
        const int32_t strategy = parameters.get<int>(ParameterID::STRATEGY);
        if (const StrategyLabel* label = findLabel(strategy)) {
            const std::u16string number = toText(label->number);
            writer->addParameter(STRATEGY_NAME, label->name);
            writer->addParameter(STRATEGY_NUMBER, number);
            traceLog(TRACE_REGENERATION, "strategyId - %s\n", toUTF8(label->name));
            traceLog(TRACE_REGENERATION, "strategyId2 - %s\n", toUTF8(number));
        }
        add(TOLERANCE, ParameterID::TOLERANCE);
        add(STOCK_TO_LEAVE, ParameterID::HORIZONTAL_STOCK_TO_LEAVE);
        // With horizontal stock 0.5 and vertical stock 0.2, label 30823 is 0.2 when the switch is
        // on, and 0.5, the same as 30822, when it is off or absent. If the switch is on but the
        // vertical value is missing, the label is left out and does not fall back to the
        // horizontal one.
        const bool explicitAxial = parameters.contains(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED) &&
                                   parameters.get<bool>(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED);
        const ParameterID axial =
            explicitAxial ? ParameterID::VERTICAL_STOCK_TO_LEAVE : ParameterID::HORIZONTAL_STOCK_TO_LEAVE;
        add(AXIAL_STOCK_TO_LEAVE, axial);
        traceLog(TRACE_REGENERATION, "getStrategyTolerance - %s\n", toUTF8(text(ParameterID::TOLERANCE)));
        traceLog(TRACE_REGENERATION, "getStockToLeave - %s\n",
                 toUTF8(text(ParameterID::HORIZONTAL_STOCK_TO_LEAVE)));
        traceLog(TRACE_REGENERATION, "getExplicitVerticalStockToLeave - %s\n", toUTF8(text(axial)));

        // The same two labels are filled from different parameters, depending on the strategy.
        // Strategies not listed, such as ADAPTIVE_CLEARING or MORPH, get neither label.
        switch (strategy) {
            case Strategy::CONTOUR:
                add(STEPDOWN, ParameterID::STEPDOWN);
                break;
            case Strategy::POCKET:
            case Strategy::HORIZONTAL_CLEARING:
                add(STEPDOWN, ParameterID::STEPDOWN);
                add(STEPOVER, ParameterID::MAXIMUM_STEPOVER);
                break;
            case Strategy::SCALLOP:
            case Strategy::PENCIL:
            case Strategy::PARALLEL:
            case Strategy::RADIAL:
            case Strategy::SPIRAL:
                add(STEPOVER, ParameterID::STEPOVER);
                break;
            // The maximum load stands in as the stepover here, and the stepdown is the maximum
            // one.
            case Strategy::ADAPTIVE_CLEARING_2D:
                add(STEPDOWN, ParameterID::MAXIMUM_STEPDOWN);
                add(STEPOVER, ParameterID::MAXIMUM_LOAD);
                break;
            case Strategy::SWARF:
                // Mode 1, for instance, writes the stepdown; modes 0 and 6, or a set without a
                // mode, write none.
                if (parameters.contains(ParameterID::SWARF_CUTTING_MODE) &&
                    swarfStepsDown(parameters.get<int>(ParameterID::SWARF_CUTTING_MODE))) {
                    add(STEPDOWN, ParameterID::MAXIMUM_STEPDOWN);
                }
                break;
            default:
                break;
        }
        // Written for every strategy, including those the switch passes over, as far as the set
        // holds the heights.
        add(CLEARANCE_HEIGHT, ParameterID::LINKING_CLEARANCE_HEIGHT);
        add(RETRACT_HEIGHT, ParameterID::LINKING_RETRACT_HEIGHT);
    } catch (...) {
        // Whatever was thrown inside the try block ends here as a plain false, so the caller has
        // only the answer to check.
        traceLog(TRACE_REGENERATION, "Regenerate::storeNCIParameters() - return false\n");
        return false;
    }
    traceLog(TRACE_REGENERATION, "Regenerate::storeNCIParameters() - return true\n");
    return true;
}
