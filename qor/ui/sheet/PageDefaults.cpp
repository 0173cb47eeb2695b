/*
 * Moves one page's share of the operation parameters between sets and into the user's stored
 * defaults. A page group is turned into its built-in parameters for the destination's strategy and
 * the unit, and that container tells the update which values to take from the source. The named
 * copy functions are shorthands for the general one, and the store functions wrap it in a load and
 * a save of the stored set.
 */
#include "qor/ui/sheet/PageDefaults.h"

#include "geometry/Unit.h"
#include "qor/document/DefaultParameters.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/Parameters.h"

namespace {

// Zero means inches and whatever else comes in counts as millimetres, so there is no invalid unit.
Unit unitOf(int32_t unit) { return unit == 0 ? UNIT_INCHES : UNIT_MILLIMETERS; }

}  // namespace

ParameterContainer getGroupDefaults(PageGroup group, Strategy::Type strategy, int32_t unit) {
    const Unit u = unitOf(unit);
    switch (group) {
        case PageGroup::LINKING:
            return getLinkingDefaults(strategy, u);
        case PageGroup::STRATEGY:
            return getStrategyDefaults(strategy, u);
        case PageGroup::REST_MATERIAL:
            return getRestMaterialDefaults(strategy, u);
        case PageGroup::GEOMETRY:
            // The one group whose defaults are looked up without a unit.
            return getGeometryDefaults(strategy);
        case PageGroup::FILLET:
            return getFilletDefaults(strategy, u);
        case PageGroup::TOOLPATH:
            return getToolpathDefaults(strategy, u);
        case PageGroup::HOLDER:
            return getHolderDefaults(strategy, u);
        case PageGroup::NONE:
        case PageGroup::OPERATION:
            break;
    }
    // An empty container names no parameters. copyPageParameters handles both groups that end here
    // before it asks for defaults.
    return {};
}

void copyPageParameters(PageGroup group, Parameters& destination, const Parameters& source, int32_t unit) {
    // The operation fields are plain members of the set, so they are copied without a strategy or
    // a unit, before the strategy entry is read.
    if (group == PageGroup::OPERATION) {
        copyOperationPageParameters(destination, source);
        return;
    }
    if (group == PageGroup::NONE) {
        return;
    }
    // The destination decides the strategy: when a contour set is copied into pocket defaults, the
    // pocket's parameters are the ones looked for in the source.
    const auto strategy = static_cast<Strategy::Type>(destination.getInteger(ParameterID::STRATEGY));
    destination.update(source, getGroupDefaults(group, strategy, unit));
}

void copyLinkingPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::LINKING, destination, source, unit);
}
void copyStrategyPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::STRATEGY, destination, source, unit);
}
void copyRestMaterialPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::REST_MATERIAL, destination, source, unit);
}
void copyGeometryPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::GEOMETRY, destination, source, unit);
}
void copyFilletPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::FILLET, destination, source, unit);
}
void copyToolpathPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::TOOLPATH, destination, source, unit);
}
void copyHolderPageParameters(Parameters& destination, const Parameters& source, int32_t unit) {
    copyPageParameters(PageGroup::HOLDER, destination, source, unit);
}

void copyOperationPageParameters(Parameters& destination, const Parameters& source) {
    destination.comment = source.comment;
    destination.programNumber = source.programNumber;
    destination.sequenceStart = source.sequenceStart;
    destination.sequenceIncrement = source.sequenceIncrement;
    destination.batch = source.batch;
    destination.workView = source.workView;
    destination.toolView = source.toolView;
    destination.constructionView = source.constructionView;
    destination.workOffset = source.workOffset;
}

void storePageAsDefault(PageGroup group, const Parameters& working, Strategy::Type strategy, int32_t unit) {
    // Loading first keeps the stored values of the other pages, because the save below writes the
    // complete set.
    Parameters defaults = loadDefaultParameters(strategy, unit);
    // Must come before the copy, which reads the strategy from the destination to find the page's
    // parameters.
    defaults.set(ParameterID::STRATEGY, static_cast<int32_t>(strategy));
    copyPageParameters(group, defaults, working, unit);
    saveDefaultParameters(defaults, unit);
}

void storePageAsGlobalDefault(PageGroup group, const Parameters& working, int32_t unit) {
    // Each strategy gets its own load and save, so an exception midway leaves the earlier
    // strategies already stored.
    for (int32_t number = 0; number < Strategy::NONE; ++number) {
        const auto strategy = static_cast<Strategy::Type>(number);
        if (*getStrategyKeyName(strategy) != '\0') {
            storePageAsDefault(group, working, strategy, unit);
        }
    }
}
