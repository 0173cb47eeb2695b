#pragma once
// Where a value picked from the host's graphics goes: every number field of
// the parameter pages carries a pick target, and this one table maps each
// target to what it stores (a real parameter, an integer parameter truncated
// toward zero, nothing, or a coordinate of a view's origin) and to the pages
// that show it and are refreshed afterwards. Targets not in the table, and
// fields without a target, take no picked value.
//
// The holder's fields (targets 0 to 4) refresh the holder page as well as the
// tool page, which shows the holder too.

#include <cstdint>
#include <optional>
#include <span>

#include "qor/parameters/ParameterID.h"
#include "qor/ui/sheet/PageSet.h"

class Parameters;

// What a target stores.
enum class PickStore : int32_t {
    REAL,
    INTEGER,  // truncated toward zero
    NOTHING,  // the pages are refreshed all the same
    TOOL_VIEW_ORIGIN,
    CONSTRUCTION_VIEW_ORIGIN,
    WORK_VIEW_ORIGIN,
};

// Which pages a target refreshes.
enum class PickPages : int32_t {
    TOOL_AND_HOLDER,
    LINKING,  // every linking page
    // Every linking page and the geometry page, whose offset field shows
    // the containment offset.
    LINKING_AND_GEOMETRY,
    STRATEGY,  // the strategy pages of the sheet's strategy
    DRILLING,
    SWARF,
    FACING,  // the facing and morph pages, whose fields share their targets
    CONTOUR,
    HYBRID,
    CONTOUR_CLEARING,
    ADAPTIVE_CLEARING,
    HORIZONTAL_CLEARING,
    SCALLOP,
    PENCIL,
    PARALLEL,  // parallel and parallel roughing
    RADIAL,
    SPIRAL,
    REST_MATERIAL,  // both rest-material pages
    FILLET,
    TOOLPATH,
    OPERATION,
};

struct PickTarget {
    int32_t target;
    PickStore store;
    // The parameter of REAL and INTEGER; unused otherwise.
    ParameterID parameter;
    // The coordinate of an origin: 0 X, 1 Y, 2 Z.
    int32_t axis;
    PickPages pages;
    // A REAL parameter that is the length half of a percent pair: the
    // percent, which the pages take as the master, follows it (in percent
    // of the tool's diameter). 0 for none.
    ParameterID percent{};
};

// Every target, in ascending order of its number.
std::span<const PickTarget> getPickTargets();
// The target's row; null for a number the table does not hold.
const PickTarget* findPickTarget(int32_t target);
// Whether a page of the class shows what the target stores.
bool isRefreshedBy(PickPages pages, PageClass pageClass);
// Stores the value as the row says (and its percent, while the tool has a
// diameter); false when nothing was stored (NOTHING,
// or a value an integer cannot hold, which is refused rather than wrapped).
bool storePickedValue(const PickTarget& row, double value, Parameters& parameters);
