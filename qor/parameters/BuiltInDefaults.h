#pragma once
// The built-in parameters of every strategy in inches and millimetres: nine
// default groups whose union, in the order meta, geometry, fillet, strategy,
// toolpath, holder, tool, linking, rest material (an identifier already present
// keeping its first value), is the built-in set of a strategy and unit. The
// parameter sheet takes a group's identifiers as the parameters of its page.
// Values that name no strategy get an empty strategy group. The stored defaults
// of the user are laid over this set by its callers.

#include <optional>

#include "geometry/Unit.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/Strategy.h"

ParameterContainer getBuiltInParameters(Strategy::Type strategy, Unit unit);

// The built-in value of one identifier in `unit`: the one of the strategy's
// own built-in set when that holds the identifier, else the one of the first
// strategy (by number) whose built-in set does; nothing when none does. For
// writers that must send a value the set they were given lacks.
std::optional<Parameter> findBuiltInParameter(ParameterID id, Strategy::Type strategy, Unit unit);

// The version numbers, the strategy, the creation time and the code page.
ParameterContainer getMetaDefaults(Strategy::Type strategy);
ParameterContainer getGeometryDefaults(Strategy::Type strategy);
ParameterContainer getFilletDefaults(Strategy::Type strategy, Unit unit);
ParameterContainer getStrategyDefaults(Strategy::Type strategy, Unit unit);
ParameterContainer getToolpathDefaults(Strategy::Type strategy, Unit unit);
ParameterContainer getHolderDefaults(Strategy::Type strategy, Unit unit);
ParameterContainer getToolDefaults(Strategy::Type strategy, Unit unit);
ParameterContainer getLinkingDefaults(Strategy::Type strategy, Unit unit);
ParameterContainer getRestMaterialDefaults(Strategy::Type strategy, Unit unit);

// The low 32 bits of the current time in microseconds since 1601, as a signed
// number: what a new set records as its creation time.
int32_t getCreationTimeStamp();
