#pragma once
// The parameters each page of the parameters sheet owns, and their copies
// between a working set and the user's stored defaults. A page's group is the
// identifier set of that group's built-in defaults for the strategy and unit;
// the operation page owns the operation fields of the set instead, the tool
// page nothing. A set without a strategy entry makes every copy throw
// std::out_of_range.

#include <cstdint>

#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/Strategy.h"
#include "qor/ui/sheet/PageSet.h"

class Parameters;

// The group's built-in parameters for the strategy and unit (0 inches,
// otherwise millimetres); empty for the operation and tool groups.
ParameterContainer getGroupDefaults(PageGroup group, Strategy::Type strategy, int32_t unit);

// The destination takes the source's value of every parameter of the group
// for the destination's strategy.
void copyPageParameters(PageGroup group, Parameters& destination, const Parameters& source, int32_t unit);
void copyLinkingPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
void copyStrategyPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
void copyRestMaterialPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
void copyGeometryPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
void copyFilletPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
void copyToolpathPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
void copyHolderPageParameters(Parameters& destination, const Parameters& source, int32_t unit);
// Comment, program number, sequence start and increment, batch flag, the
// three views and the tool view's work offset; never the title or NCI path.
void copyOperationPageParameters(Parameters& destination, const Parameters& source);

// "&Page as default": the stored defaults of the strategy take the page's
// parameters from the working set.
void storePageAsDefault(PageGroup group, const Parameters& working, Strategy::Type strategy, int32_t unit);
// "Page as &global default": the same for every strategy there is (numbers
// that name none are skipped, which would be stored under an empty name).
void storePageAsGlobalDefault(PageGroup group, const Parameters& working, int32_t unit);
