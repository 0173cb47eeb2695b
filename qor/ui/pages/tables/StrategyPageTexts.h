/*
 * Collects wording that strategy pages share, as plain English character arrays without any lookup
 * or translation of their own. Since the constants are inline, every source file that includes
 * them refers to the same arrays. The direction names at the end go together with a table of
 * picture numbers whose order must match theirs.
 */
#pragma once
// Texts several strategy pages show alike, as the English text of each
// page's own records (a record is built from its text where a page's tables
// name it).

#include <cstdint>

namespace strategytexts {

// The pieces of a long text are joined by the compiler with nothing between them, so each piece
// but the last has to end with its own space.
inline constexpr char TOLERANCE_TIP[] =
    "The machining tolerance which is the sum of the tolerances used for toolpath generation and geometry "
    "triangulation. Any additional filtering tolerances must be added to this tolerance to get the total "
    "tolerance.";
// The stock texts come in pairs: this one is for the side of the tool, the horizontal direction,
// and AXIAL_STOCK_TIP is for its tip, the vertical direction.
inline constexpr char STOCK_TIP[] =
    "The amount of stock to leave behind at the side of the tool (horizontal plane in the tool view).";
inline constexpr char AXIAL_STOCK_TIP[] =
    "The amount of stock to leave behind at the tip of the tool (vertical direction in the tool view).";
// States a rule the pages have to keep: with the switch off, the vertical stock equals the
// horizontal one.
inline constexpr char AXIAL_STOCK_SWITCH_TIP[] =
    "Enable this switch to set the amount of stock to leave at the tip of the tool explicitly. The vertical "
    "stock to leave is set to the horizontal stock to leave when this switch is disabled.";
// This text and the next repeat the side and tip pair for check surfaces, so a change of wording
// in the first pair probably belongs here too.
inline constexpr char CHECK_STOCK_TIP[] =
    "The amount of stock to leave behind at the side of the tool, on check surfaces (horizontal plane in the "
    "tool view).";
inline constexpr char AXIAL_CHECK_STOCK_TIP[] =
    "The amount of stock to leave behind at the tip of the tool, on check surfaces (vertical direction in "
    "the "
    "tool view).";
inline constexpr char SMOOTHING_TIP[] = "Smoothing distance which is used for avoiding corners in toolpath.";
inline constexpr char CUTTING_RADIUS_TIP[] =
    "The minimum cutting radius is the smallest arc radius with which the tool is allowed to move. This "
    "means "
    "that sharp corners and tight radii are replaced with arcs of the specified minimum cutting radius.";
inline constexpr char CAVITY_TIP[] = "All cavities with smaller radius are skipped.";
inline constexpr char ORDER_BY_DEPTH_TIP[] =
    "Enable this option to machine all passes at a given Z-level before moving on to the next. If possible, "
    "you should disable this option to avoid unnecessary retractions.";
inline constexpr char FROM_BOTTOM_TIP[] = "Machining will start from the bottom of the part.";
inline constexpr char FROM_OUTSIDE_TIP[] = "Enable this option to machine from outside.";
inline constexpr char UNDERCUT_TIP[] =
    "Use the option allow undercut to perform undercuts, i.e. the tool is allowed to cut under some "
    "remaining "
    "material.";
inline constexpr char FLAT_ON_CHECK_TIP[] = "Machine flat areas on selected check surfaces.";
// Differs from MAXIMUM_STEPOVER_TIP in one word; both promise the same limits, above the corner
// deviation and below the shaft radius, so keep the two in step.
inline constexpr char MINIMUM_STEPOVER_TIP[] =
    "The minimum permissible stepover between concentric offset profiles. This value must be greater than "
    "the "
    "corner deviation and less than the shaft radius.";
inline constexpr char MAXIMUM_STEPOVER_TIP[] =
    "The maximum permissible stepover between concentric offset profiles. This value must be greater than "
    "the "
    "corner deviation and less than the shaft radius.";
inline constexpr char DIRECTION_TIP[] = "Select direction in which the strategy is allowed to cut.";
inline constexpr char LINKING_DIRECTION_TIP[] = "The toolpath linking direction.";
inline constexpr char SHALLOW_TIP[] = "Enable this flag to machine additional Z-levels for shallow areas.";
inline constexpr char MAXIMUM_STEPDOWN_TIP[] =
    "The maximum stepdown. This value should be small enough to allow cutting across the entire tool.";
inline constexpr char EVEN_STEPS_TIP[] = "Forces equal distance between stepdowns.";
inline constexpr char FINISHING_STEPDOWN_TIP[] = "Distance between finishing z-levels.";
inline constexpr char FINISHING_LEVELS_TIP[] = "Number of finishing z-levels.";
inline constexpr char PASS_STEPOVER_TIP[] = "The stepover is the distance between two cutting passes.";
inline constexpr char FINISHING_STEPS_TIP[] = "Number of finishing steps.";

// The three directions of the clearing pages, with their pictures.
inline constexpr char CONVENTIONAL[] = "Conventional milling";
inline constexpr char CLIMB[] = "Climb milling";
inline constexpr char BOTH_WAYS[] = "Both ways";
// Follows the order conventional, climb, both ways, so position 1, climb milling, has picture
// 1023. MILLING_BOTH_WAYS in the direction lists has the same order.
inline constexpr int32_t CLEARING_DIRECTION_BITMAPS[] = {1022, 1023, 1019};

}  // namespace strategytexts
