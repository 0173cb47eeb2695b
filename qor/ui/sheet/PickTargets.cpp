/*
 * Turns the number of a pick target into a write to the parameters and a choice of pages to
 * refresh. The table is constant and sorted by target number, so findPickTarget can search it by
 * halving, and the row it returns is what links the remaining steps. storePickedValue reads the
 * row to decide where and in what form the value goes, and isRefreshedBy takes the row's page set
 * and answers for one page class at a time. A picked value is therefore looked up, stored and then
 * shown, in that order, so that the pages are refreshed from parameters that already hold it.
 * Nothing here keeps state between calls.
 */
#include "qor/ui/sheet/PickTargets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qor/parameters/Parameters.h"

namespace {

using PS = PickStore;
using PP = PickPages;

// The percent member is left at its default of 0, which storePickedValue takes as having no
// percent to update. Target 0, for example, writes parameter 20098 and nothing else.
constexpr PickTarget pickReal(int32_t target, int32_t parameter, PickPages pages) {
    return {target, PS::REAL, ParameterID{parameter}, 0, pages};
}
// Names both halves of a pair: target 10 writes the length 20123 and then derives the percent
// 20122 from it. Target 20 is a plain real row for that same 20122, so a value picked there is
// stored as the percent itself, without conversion.
constexpr PickTarget pickLength(int32_t target, int32_t parameter, int32_t percent, PickPages pages) {
    return {target, PS::REAL, ParameterID{parameter}, 0, pages, ParameterID{percent}};
}
// Only the store kind differs from a plain real row, but it brings in the truncation and the range
// check of storePickedValue.
constexpr PickTarget pickInteger(int32_t target, int32_t parameter, PickPages pages) {
    return {target, PS::INTEGER, ParameterID{parameter}, 0, pages};
}
// The row has to exist although it stores nothing: without it the lookup would return null and the
// pages would not be refreshed. The parameter 0 is a placeholder that is not read for this kind.
constexpr PickTarget pickNothing(int32_t target, PickPages pages) {
    return {target, PS::NOTHING, ParameterID{0}, 0, pages};
}
// One row covers one coordinate, so each view takes three consecutive targets: 299, 300 and 301
// are X, Y and Z of the tool view's origin. The pages are fixed to the operation page.
constexpr PickTarget pickOrigin(int32_t target, PickStore view, int32_t axis) {
    return {target, view, ParameterID{0}, axis, PP::OPERATION};
}

// Target number = parameter number, by the pages that show them.
constexpr PickTarget PICK_TARGETS[] = {
    pickReal(0, 20098, PP::TOOL_AND_HOLDER),
    pickReal(1, 20097, PP::TOOL_AND_HOLDER),
    pickReal(2, 20099, PP::TOOL_AND_HOLDER),
    pickReal(3, 20100, PP::TOOL_AND_HOLDER),
    pickReal(4, 20101, PP::TOOL_AND_HOLDER),

    pickReal(5, 20136, PP::LINKING),
    pickReal(6, 20137, PP::LINKING),
    pickReal(7, 20139, PP::LINKING),
    pickReal(8, 20141, PP::LINKING),
    pickReal(9, 20142, PP::LINKING),
    pickLength(10, 20123, 20122, PP::LINKING),
    pickLength(11, 20125, 20124, PP::LINKING),
    pickReal(14, 20140, PP::LINKING_AND_GEOMETRY),
    pickReal(16, 20144, PP::LINKING),
    pickReal(20, 20122, PP::LINKING),
    pickReal(21, 20124, PP::LINKING),
    pickReal(22, 20126, PP::LINKING),
    pickReal(23, 20128, PP::LINKING),
    pickReal(24, 20130, PP::LINKING),
    pickReal(25, 20132, PP::LINKING),
    pickReal(26, 20134, PP::LINKING),
    pickReal(27, 20135, PP::LINKING),
    pickReal(35, 20143, PP::LINKING),

    pickReal(36, 20105, PP::STRATEGY),
    pickReal(37, 20104, PP::STRATEGY),

    pickReal(38, 20075, PP::DRILLING),
    pickReal(39, 20039, PP::DRILLING),
    pickReal(40, 20030, PP::DRILLING),
    pickReal(41, 20009, PP::DRILLING),
    pickReal(42, 20038, PP::DRILLING),
    pickReal(43, 20022, PP::DRILLING),
    pickReal(44, 20020, PP::DRILLING),
    pickReal(45, 20005, PP::DRILLING),

    pickReal(46, 20075, PP::SWARF),
    pickReal(47, 20111, PP::SWARF),
    pickReal(48, 20112, PP::SWARF),
    pickReal(50, 20077, PP::SWARF),
    pickReal(51, 20033, PP::SWARF),
    pickReal(52, 20053, PP::SWARF),
    pickReal(53, 20049, PP::SWARF),
    pickReal(54, 20024, PP::SWARF),
    pickReal(55, 20032, PP::SWARF),
    pickReal(56, 20036, PP::SWARF),

    pickReal(57, 20075, PP::FACING),
    pickReal(58, 20112, PP::FACING),
    pickReal(59, 20033, PP::FACING),
    pickInteger(60, 10037, PP::FACING),
    pickReal(61, 20026, PP::FACING),

    // The project page's tolerance and axial stock.
    pickReal(65, 20075, PP::STRATEGY),
    pickReal(66, 20112, PP::STRATEGY),

    pickReal(73, 20075, PP::CONTOUR),
    pickReal(74, 20111, PP::CONTOUR),
    pickReal(75, 20112, PP::CONTOUR),
    pickReal(76, 20071, PP::CONTOUR),
    pickReal(78, 20037, PP::CONTOUR),
    pickReal(82, 20114, PP::CONTOUR),
    pickReal(83, 20115, PP::CONTOUR),
    pickReal(86, 20117, PP::CONTOUR),
    pickReal(87, 20119, PP::CONTOUR),
    pickReal(88, 20120, PP::CONTOUR),
    pickReal(89, 20121, PP::CONTOUR),

    pickReal(93, 20075, PP::HYBRID),
    pickReal(94, 20111, PP::HYBRID),
    pickReal(95, 20112, PP::HYBRID),
    pickReal(96, 20025, PP::HYBRID),

    pickReal(113, 20075, PP::CONTOUR_CLEARING),
    pickReal(114, 20111, PP::CONTOUR_CLEARING),
    pickReal(115, 20112, PP::CONTOUR_CLEARING),
    pickReal(116, 20071, PP::CONTOUR_CLEARING),
    pickReal(117, 20064, PP::CONTOUR_CLEARING),
    pickReal(118, 20037, PP::CONTOUR_CLEARING),
    pickNothing(122, PP::CONTOUR_CLEARING),
    pickNothing(123, PP::CONTOUR_CLEARING),
    pickReal(125, 20041, PP::CONTOUR_CLEARING),
    pickReal(126, 20034, PP::CONTOUR_CLEARING),
    pickReal(128, 20026, PP::CONTOUR_CLEARING),
    pickInteger(129, 10036, PP::CONTOUR_CLEARING),
    pickReal(130, 20117, PP::CONTOUR_CLEARING),
    pickReal(131, 20119, PP::CONTOUR_CLEARING),
    pickReal(132, 20053, PP::CONTOUR_CLEARING),
    pickReal(133, 20054, PP::CONTOUR_CLEARING),
    pickReal(134, 20040, PP::CONTOUR_CLEARING),

    pickReal(135, 20075, PP::ADAPTIVE_CLEARING),
    pickReal(136, 20043, PP::ADAPTIVE_CLEARING),
    pickReal(137, 20031, PP::ADAPTIVE_CLEARING),
    pickReal(138, 20037, PP::ADAPTIVE_CLEARING),
    pickReal(139, 20073, PP::ADAPTIVE_CLEARING),
    pickReal(140, 20116, PP::ADAPTIVE_CLEARING),
    pickReal(142, 20111, PP::ADAPTIVE_CLEARING),
    pickReal(143, 20112, PP::ADAPTIVE_CLEARING),
    pickReal(144, 20033, PP::ADAPTIVE_CLEARING),
    pickReal(152, 20053, PP::ADAPTIVE_CLEARING),
    pickReal(153, 20054, PP::ADAPTIVE_CLEARING),
    pickReal(154, 20060, PP::ADAPTIVE_CLEARING),
    pickReal(155, 20061, PP::ADAPTIVE_CLEARING),

    pickReal(191, 20108, PP::CONTOUR_CLEARING),
    pickReal(192, 20107, PP::CONTOUR_CLEARING),

    pickReal(195, 20075, PP::HORIZONTAL_CLEARING),
    pickReal(196, 20111, PP::HORIZONTAL_CLEARING),
    pickReal(197, 20112, PP::HORIZONTAL_CLEARING),
    pickReal(198, 20071, PP::HORIZONTAL_CLEARING),
    pickReal(199, 20064, PP::HORIZONTAL_CLEARING),
    pickReal(200, 20037, PP::HORIZONTAL_CLEARING),
    pickReal(201, 20127, PP::HORIZONTAL_CLEARING),
    pickReal(202, 20129, PP::HORIZONTAL_CLEARING),
    pickReal(205, 20041, PP::HORIZONTAL_CLEARING),
    pickReal(206, 20034, PP::HORIZONTAL_CLEARING),
    pickReal(207, 20053, PP::HORIZONTAL_CLEARING),
    pickReal(208, 20054, PP::HORIZONTAL_CLEARING),
    pickReal(209, 20040, PP::HORIZONTAL_CLEARING),

    pickReal(210, 20075, PP::SCALLOP),
    pickReal(211, 20111, PP::SCALLOP),
    pickReal(212, 20112, PP::SCALLOP),
    pickReal(213, 20072, PP::SCALLOP),
    pickReal(216, 20114, PP::SCALLOP),
    pickReal(217, 20115, PP::SCALLOP),
    pickReal(220, 20004, PP::SCALLOP),

    pickReal(222, 20075, PP::PENCIL),
    pickReal(223, 20111, PP::PENCIL),
    pickReal(224, 20112, PP::PENCIL),
    pickReal(225, 20003, PP::PENCIL),
    pickReal(226, 20072, PP::PENCIL),
    pickInteger(227, 10038, PP::PENCIL),
    pickReal(228, 20048, PP::PENCIL),
    pickReal(230, 20114, PP::PENCIL),
    pickReal(231, 20115, PP::PENCIL),
    pickReal(236, 20063, PP::PENCIL),
    pickReal(237, 20071, PP::PENCIL),
    pickInteger(238, 10029, PP::PENCIL),
    pickReal(239, 20045, PP::PENCIL),
    pickReal(240, 20057, PP::PENCIL),
    pickReal(241, 20037, PP::PENCIL),
    pickReal(242, 20070, PP::PENCIL),
    pickReal(243, 20055, PP::PENCIL),

    pickReal(244, 20075, PP::PARALLEL),
    pickReal(245, 20029, PP::PARALLEL),
    pickReal(246, 20111, PP::PARALLEL),
    pickReal(247, 20112, PP::PARALLEL),
    pickReal(248, 20072, PP::PARALLEL),
    pickReal(249, 20114, PP::PARALLEL),
    pickReal(250, 20115, PP::PARALLEL),

    pickReal(254, 20075, PP::RADIAL),
    pickReal(255, 20111, PP::RADIAL),
    pickReal(256, 20112, PP::RADIAL),
    pickReal(257, 20072, PP::RADIAL),
    pickReal(258, 20000, PP::RADIAL),
    pickReal(259, 20001, PP::RADIAL),
    pickReal(260, 20051, PP::RADIAL),
    pickReal(261, 20052, PP::RADIAL),
    pickReal(262, 20114, PP::RADIAL),
    pickReal(263, 20115, PP::RADIAL),

    pickReal(270, 20075, PP::SPIRAL),
    pickReal(271, 20111, PP::SPIRAL),
    pickReal(272, 20112, PP::SPIRAL),
    pickReal(273, 20072, PP::SPIRAL),
    pickReal(274, 20051, PP::SPIRAL),
    pickReal(275, 20052, PP::SPIRAL),
    pickReal(277, 20114, PP::SPIRAL),
    pickReal(278, 20115, PP::SPIRAL),

    pickReal(285, 20108, PP::REST_MATERIAL),
    pickReal(286, 20107, PP::REST_MATERIAL),
    pickReal(288, 20106, PP::REST_MATERIAL),

    pickReal(289, 20092, PP::FILLET),
    pickReal(290, 20093, PP::FILLET),
    pickReal(291, 20094, PP::FILLET),
    pickReal(292, 20095, PP::FILLET),

    pickReal(293, 20078, PP::TOOLPATH),
    pickReal(294, 20079, PP::TOOLPATH),
    pickReal(295, 20080, PP::TOOLPATH),
    pickReal(296, 20081, PP::TOOLPATH),
    pickReal(297, 20082, PP::TOOLPATH),
    pickReal(298, 20076, PP::TOOLPATH),

    pickOrigin(299, PS::TOOL_VIEW_ORIGIN, 0),
    pickOrigin(300, PS::TOOL_VIEW_ORIGIN, 1),
    pickOrigin(301, PS::TOOL_VIEW_ORIGIN, 2),
    pickOrigin(302, PS::CONSTRUCTION_VIEW_ORIGIN, 0),
    pickOrigin(303, PS::CONSTRUCTION_VIEW_ORIGIN, 1),
    pickOrigin(304, PS::CONSTRUCTION_VIEW_ORIGIN, 2),
    pickOrigin(305, PS::WORK_VIEW_ORIGIN, 0),
    pickOrigin(306, PS::WORK_VIEW_ORIGIN, 1),
    pickOrigin(307, PS::WORK_VIEW_ORIGIN, 2),
};

// Comparing each row with the one before it is enough to prove the whole order. Equality fails as
// well, which rules out duplicates, while gaps are allowed: 11 may be followed directly by 14.
constexpr bool arePickTargetsAscending() {
    for (size_t i = 1; i < std::size(PICK_TARGETS); ++i) {
        if (PICK_TARGETS[i - 1].target >= PICK_TARGETS[i].target) {
            return false;
        }
    }
    return true;
}
// The binary search in findPickTarget relies on this order, and a misplaced row could otherwise go
// unfound without any error. Checking at compile time makes a wrong insertion stop the build.
static_assert(arePickTargetsAscending(), "the pick targets are listed once each, in ascending order");

// The conditional yields the member itself rather than a copy, so the assignment changes the
// caller's point. An axis other than 0 or 1 selects Z.
void setOriginCoordinate(Vector3D& point, int32_t axis, double value) {
    (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = value;
}

}  // namespace

// The span refers to the constant table itself, which lives as long as the program, so callers may
// keep it or pointers into it.
std::span<const PickTarget> getPickTargets() { return PICK_TARGETS; }

const PickTarget* findPickTarget(int32_t target) {
    // Finds the first row whose target is not less than the number asked for, which is not
    // necessarily an equal one. Asking for 12 stops at the row of 14, and asking for 308 runs to
    // the end of the table.
    const auto* row =
        std::lower_bound(std::begin(PICK_TARGETS), std::end(PICK_TARGETS), target,
                         [](const PickTarget& entry, int32_t value) { return entry.target < value; });
    // The end has to be ruled out before the row is read. The comparison of targets then rejects
    // numbers that fall into a gap, such as 12.
    return row != std::end(PICK_TARGETS) && row->target == target ? row : nullptr;
}

bool isRefreshedBy(PickPages pages, PageClass pageClass) {
    using P = PageClass;
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a page set added without a case here.
    switch (pages) {
        case PP::TOOL_AND_HOLDER:
            return pageClass == P::TOOL || pageClass == P::HOLDER;
        // Asks for the group instead of listing classes, so a page class that is given the linking
        // group is covered without a change here.
        case PP::LINKING:
            return getPageClassInfo(pageClass).group == PageGroup::LINKING;
        // The geometry class is tested separately because the linking group alone is not enough
        // for target 14, the one row that uses this set.
        case PP::LINKING_AND_GEOMETRY:
            return getPageClassInfo(pageClass).group == PageGroup::LINKING || pageClass == P::GEOMETRY;
        // Every page class of the strategy group answers true, whichever strategy it belongs to.
        // The narrowing to one strategy comes from the caller, which asks only about the pages its
        // sheet holds.
        case PP::STRATEGY:
            return getPageClassInfo(pageClass).group == PageGroup::STRATEGY;
        case PP::DRILLING:
            return pageClass == P::DRILLING;
        case PP::SWARF:
            return pageClass == P::SWARF;
        case PP::FACING:
            return pageClass == P::FACING || pageClass == P::MORPH;
        case PP::CONTOUR:
            return pageClass == P::CONTOUR;
        case PP::HYBRID:
            return pageClass == P::HYBRID;
        case PP::CONTOUR_CLEARING:
            return pageClass == P::CONTOUR_CLEARING;
        case PP::ADAPTIVE_CLEARING:
            return pageClass == P::ADAPTIVE_CLEARING;
        case PP::HORIZONTAL_CLEARING:
            return pageClass == P::HORIZONTAL_CLEARING;
        case PP::SCALLOP:
            return pageClass == P::SCALLOP;
        case PP::PENCIL:
            return pageClass == P::PENCIL_MILLING;
        case PP::PARALLEL:
            return pageClass == P::PARALLEL || pageClass == P::PARALLEL_ROUGHING;
        case PP::RADIAL:
            return pageClass == P::RADIAL;
        case PP::SPIRAL:
            return pageClass == P::SPIRAL;
        case PP::REST_MATERIAL:
            return pageClass == P::REST_MATERIAL || pageClass == P::FINISHING_REST_MATERIAL;
        case PP::FILLET:
            return pageClass == P::FILLET;
        case PP::TOOLPATH:
            return pageClass == P::TOOLPATH;
        case PP::OPERATION:
            return pageClass == P::OPERATION;
    }
    // Reached only by a value that is none of the enumerators, since each of them returns above.
    return false;
}

// The result tells whether something was written, not whether the pages need a refresh: a row of
// kind NOTHING gives false and still names pages to update.
bool storePickedValue(const PickTarget& row, double value, Parameters& parameters) {
    switch (row.store) {
        case PS::REAL:
            // The length is stored first and unconditionally, so a tool without a usable diameter
            // does not keep the picked value from being taken.
            parameters.set(row.parameter, value);
            // The percent is a division by the diameter, so a zero, negative, infinite or NaN
            // diameter skips it and leaves the percent as it was. The return value is true in that
            // case too, because the length has been stored.
            if (const double diameter = parameters.tool.diameter;
                row.percent != ParameterID{0} && std::isfinite(diameter) && diameter > 0) {
                // A picked length of 5 with a tool diameter of 10 gives 5 / 10 * 100 = 50 percent.
                parameters.set(row.percent, value / diameter * 100.0);
            }
            return true;
        case PS::INTEGER: {
            // Truncating before the range check lets through values whose whole part still fits:
            // 2147483647.9 becomes 2147483647 and is accepted. Negative values move toward zero as
            // well, so -2.7 is stored as -2.
            const double whole = std::trunc(value);
            // NaN compares false with both limits and would pass them, hence the separate test for
            // a finite number. The check must precede the cast, because converting a double
            // outside the range of int32_t is undefined behavior.
            if (!std::isfinite(whole) || whole < std::numeric_limits<int32_t>::min() ||
                whole > std::numeric_limits<int32_t>::max()) {
                return false;
            }
            parameters.set<int>(row.parameter, static_cast<int32_t>(whole));
            return true;
        }
        case PS::NOTHING:
            return false;
        // The three origin kinds write one coordinate and leave the other two alone. They bypass
        // the parameter numbers, since an origin is a member of the view and row.axis alone says
        // which part of it to replace.
        case PS::TOOL_VIEW_ORIGIN:
            setOriginCoordinate(parameters.toolView.origin, row.axis, value);
            return true;
        case PS::CONSTRUCTION_VIEW_ORIGIN:
            setOriginCoordinate(parameters.constructionView.origin, row.axis, value);
            return true;
        case PS::WORK_VIEW_ORIGIN:
            setOriginCoordinate(parameters.workView.origin, row.axis, value);
            return true;
    }
    return false;
}
