// The strategy blocks of the current legacy layout. The offsets, encodings and
// bits below are written out from the stored layout's description, one table
// per strategy, not taken from the decoder.

#include "qor/legacy/LegacyStrategyBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordDecoding.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/LegacyRecordWriter.h"
#include "standins/mastercam/ToolControl.h"

namespace {

using qortest::RecordWriter;
using R = const LegacyParameterRecord&;
using Read = std::function<double(R)>;
using ReadText = std::function<std::u16string(R)>;
using Rest = std::function<const LegacyRestMaterialSettings&(R)>;

// The kind decides how many bytes the main test writes at the offset and how it checks them: one
// for BYTE, four for I32 and F32, eight for F64, and the plain characters for TEXT. BIT rows take
// no part in the shared record, because several of them live in one word; each gets records of its
// own.
enum Kind { BIT, BYTE, I32, F32, F64, TEXT };

// One stored field. Values are put all at once, each its own (from its
// offset, or `stored`), so a field read from a neighbour's bytes shows; a bit
// is set alone and must read `expected`, and read 0 when its word is clear.
struct Row {
    // Counted in bytes from the start of the record. It doubles as the test value: an F64 row at
    // 663 stores 663.5 and an I32 row at 951 stores 951, so a field decoded from a neighbour's
    // offset shows that neighbour's number in the failure.
    size_t offset;
    Kind kind;
    // Returning double lets one comparison serve bools, integers and both float widths. Nothing is
    // lost, since a double holds each int32 and each float exactly; a bool arrives as 0 or 1. It
    // is null in TEXT rows and must not be called there.
    Read read;
    // Used by BIT rows alone. It is written as a whole four-byte word, so a mask at 642 fills
    // bytes 642 to 645 and leaves the field at 646 untouched.
    uint32_t mask = 0;
    // Compared for BIT rows only; the other kinds work out their expectation from the offset or
    // from `stored`. It differs from 1 where a bit feeds a number, such as a mode or a kept flag
    // word.
    double expected = 1;
    // NaN stands for "not given", so that zero remains usable as a real stored value. It has to be
    // tested with isnan, since NaN compares unequal even to itself. The main test takes it into
    // account for I32 rows; an F64 or F32 row stores its offset plus a half regardless.
    double stored = std::numeric_limits<double>::quiet_NaN();
    // Filled only in TEXT rows, where it takes the place of `read`. In the other rows it is empty,
    // and calling an empty std::function throws.
    ReadText text = nullptr;
};

// The mask comes before the reader here but after it in Row, so the arguments are reordered. Leave
// `expected` out for a plain bool. Pass it when the bit lands in a wider field: mask 0x8 that must
// read as mode 2 needs a 2.
Row bit(size_t offset, uint32_t mask, Read read, double expected = 1) {
    return {offset, BIT, std::move(read), mask, expected};
}
Row value(size_t offset, Kind kind, Read read) { return {offset, kind, std::move(read)}; }
// For integer fields with a limited range. The usual value, the offset itself, would be far out of
// range and be replaced by the decoder, so the row names a value that survives: 5 at offset 754,
// for example, rather than 754. The 0 and 1 passed on are the unused mask and expectation.
Row valueAs(size_t offset, Kind kind, double stored, Read read) {
    return {offset, kind, std::move(read), 0, 1, stored};
}
// The null is the numeric reader, which a text row lacks. The stored text isn't given here; the
// main test builds it from the offset with textFor and compares against the same call.
Row text(size_t offset, ReadText read) { return {offset, TEXT, nullptr, 0, 1, 0, std::move(read)}; }

// Layout R at `at`.
void addRest(std::vector<Row>& rows, size_t at, Rest rest) {
    // The offsets in this helper are relative to `at`, so one table serves the strategies that
    // share this layout. Each lambda copies `rest`, because the rows are read long after this
    // function has returned and its parameter is gone.
    rows.push_back(bit(at, 0x1, [rest](R r) { return rest(r).operationUnion; }));
    rows.push_back(bit(at, 0x2, [rest](R r) { return rest(r).operationPrevious; }));
    // Two separate bits feed one mode field: 0x4 alone must read 1 and 0x8 alone must read 2. The
    // expectations are therefore spelled out, and a decoder that treated either bit as a plain
    // bool would fail on the second.
    rows.push_back(bit(
        at, 0x4, [rest](R r) { return rest(r).adjustmentMode; }, 1));
    rows.push_back(bit(
        at, 0x8, [rest](R r) { return rest(r).adjustmentMode; }, 2));
    rows.push_back(bit(at, 0x10, [rest](R r) { return rest(r).operationGroup; }));
    rows.push_back(value(at + 4, I32, [rest](R r) { return rest(r).source; }));
    rows.push_back(value(at + 8, I32, [rest](R r) { return rest(r).operationId; }));
    rows.push_back(value(at + 12, F64, [rest](R r) { return rest(r).toolCutterDiameter; }));
    rows.push_back(value(at + 20, F64, [rest](R r) { return rest(r).toolCornerRadius; }));
    // The previous field ends at 28, so the sixteen bytes from 28 to 43 have no row. Nothing here
    // checks them, and they stay zero in the test record.
    rows.push_back(value(at + 44, F64, [rest](R r) { return rest(r).spare; }));
    rows.push_back(value(at + 52, F64, [rest](R r) { return rest(r).adjustment; }));
    // The text takes up to 128 bytes, so the layout spans 60 + 128 = 188 bytes. With `at` = 763 it
    // ends just before 951, which is where the contour's direction is stored. The same sum gives
    // the direction's offset in the scallop, pencil, parallel, radial, project, hybrid and
    // horizontal clearing tables.
    rows.push_back(text(at + 60, [rest](R r) { return rest(r).modelUrl; }));
}

// The depth limit: mode, minimum, maximum.
void addDepth(std::vector<Row>& rows, size_t at, std::function<const LegacyDepthLimit&(R)> depth) {
    // The fields are packed without alignment padding: a four-byte mode, then doubles at 4 and 12,
    // twenty bytes in total. A C++ struct with these members would normally put the first double
    // at 8, so the offsets can't be taken from a struct's layout. At 687 the block ends at 707,
    // where the contour's tolerance starts.
    rows.push_back(value(at, I32, [depth](R r) { return depth(r).mode; }));
    rows.push_back(value(at + 4, F64, [depth](R r) { return depth(r).minimum; }));
    rows.push_back(value(at + 12, F64, [depth](R r) { return depth(r).maximum; }));
}

// The contact-only byte at 646 and the slope range after it.
void addContact(std::vector<Row>& rows, std::function<const LegacyContactConditions&(R)> contact) {
    // One byte followed directly by two doubles, which is why the later fields of these strategies
    // sit at odd offsets. The block ends at 646 + 1 + 8 + 8 = 663, the start of the depth limit in
    // the finishing tables or of the stepdown in the contour.
    rows.push_back(value(646, BYTE, [contact](R r) { return contact(r).contactOnly; }));
    rows.push_back(value(647, F64, [contact](R r) { return contact(r).slopeFrom; }));
    rows.push_back(value(655, F64, [contact](R r) { return contact(r).slopeTo; }));
}

std::vector<Row> contourRows() {
    // Masks 0x4 and 0x8 have no row, so their meaning is left unchecked. The stepover limits come
    // late, at 955 after the direction, while the pocket and horizontal clearing tables have them
    // at 646. The contour holds its contact conditions there instead.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.contour.shallowEnabled; }),
        bit(642, 0x2, [](R r) { return r.contour.linkByZLevel; }),
        bit(642, 0x10, [](R r) { return r.contour.machineFlatAreas; }),
        bit(642, 0x20, [](R r) { return r.contour.shallowTrim; }),
        bit(642, 0x40, [](R r) { return r.contour.spiral; }),
        bit(642, 0x80, [](R r) { return r.contour.fitArcs; }),
        bit(642, 0x100, [](R r) { return r.contour.allowUndercut; }),
        bit(642, 0x200, [](R r) { return r.contour.orderFromBottom; }),
        bit(642, 0x400, [](R r) { return r.contour.singlePassFlatAreas; }),
        value(663, F64, [](R r) { return r.contour.stepdown; }),
        value(671, F64, [](R r) { return r.contour.cornerDeviation; }),
        value(679, F64, [](R r) { return r.contour.cuttingRadius; }),
        value(707, F64, [](R r) { return r.contour.tolerance; }),
        value(715, F64, [](R r) { return r.contour.stockToLeave; }),
        value(723, F64, [](R r) { return r.contour.minimumCavityRadius; }),
        value(731, F64, [](R r) { return r.contour.shallowMinimumStepdown; }),
        value(739, F64, [](R r) { return r.contour.shallowStepover; }),
        value(747, F64, [](R r) { return r.contour.shallowIgnoreDistance; }),
        value(755, F64, [](R r) { return r.contour.shallowMergeDistance; }),
        value(951, I32, [](R r) { return r.contour.direction; }),
        value(955, BYTE, [](R r) { return r.contour.stepover.legacyBool49; }),
        value(956, F64, [](R r) { return r.contour.stepover.minimumStepover; }),
        value(964, F64, [](R r) { return r.contour.stepover.maximumStepover; }),
    };
    // The explicit reference return type matters. Without it the lambda would return a copy, and
    // the std::function would hand out a reference to a temporary that is already destroyed by the
    // time a row reads its field. The same holds for the other lambdas passed to these helpers.
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.contour.contact; });
    addDepth(rows, 687, [](R r) -> const LegacyDepthLimit& { return r.contour.depthLimit; });
    addRest(rows, 763, [](R r) -> const LegacyRestMaterialSettings& { return r.contour.restMaterial; });
    return rows;
}

std::vector<Row> pocketRows() {
    // The rest material is listed by hand because it departs from addRest's layout after the
    // corner radius. The adjustment mode is an integer of its own at 823, not a pair of bits, and
    // the text starts at 871. It ends at 871 + 128 = 999, where the direction begins.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.pocket.shallowEnabled; }),
        bit(642, 0x4, [](R r) { return r.pocket.linkByZLevel; }),
        bit(642, 0x8, [](R r) { return r.pocket.linkPerCluster; }),
        bit(642, 0x10, [](R r) { return r.pocket.machineFlatAreas; }),
        bit(642, 0x20, [](R r) { return r.pocket.fitArcs; }),
        bit(642, 0x40, [](R r) { return r.pocket.machineFromOutside; }),
        bit(642, 0x80, [](R r) { return r.pocket.shallowTrim; }),
        bit(642, 0x100, [](R r) { return r.pocket.enableFinishing; }),
        bit(642, 0x200, [](R r) { return r.pocket.allowUndercut; }),
        bit(642, 0x400, [](R r) { return r.pocket.orderFromBottom; }),
        bit(642, 0x800, [](R r) { return r.pocket.enableOpeningCut; }),
        value(646, BYTE, [](R r) { return r.pocket.stepover.legacyBool49; }),
        value(647, F64, [](R r) { return r.pocket.stepover.minimumStepover; }),
        value(655, F64, [](R r) { return r.pocket.stepover.maximumStepover; }),
        value(663, F64, [](R r) { return r.pocket.stepdown; }),
        value(671, F64, [](R r) { return r.pocket.cornerDeviation; }),
        value(679, F64, [](R r) { return r.pocket.cuttingRadius; }),
        value(735, F64, [](R r) { return r.pocket.tolerance; }),
        value(743, F64, [](R r) { return r.pocket.stockToLeave; }),
        value(751, F64, [](R r) { return r.pocket.minimumCavityRadius; }),
        value(759, F64, [](R r) { return r.pocket.shallowMinimumStepdown; }),
        value(767, F64, [](R r) { return r.pocket.shallowStepover; }),
        value(775, F64, [](R r) { return r.pocket.finishingStepover; }),
        value(783, I32, [](R r) { return r.pocket.finishingNumberOfSteps; }),
        bit(787, 0x1, [](R r) { return r.pocket.restMaterial.operationUnion; }),
        bit(787, 0x2, [](R r) { return r.pocket.restMaterial.operationPrevious; }),
        bit(787, 0x10, [](R r) { return r.pocket.restMaterial.operationGroup; }),
        value(791, I32, [](R r) { return r.pocket.restMaterial.source; }),
        value(795, I32, [](R r) { return r.pocket.restMaterial.operationId; }),
        value(799, F64, [](R r) { return r.pocket.restMaterial.toolCutterDiameter; }),
        value(807, F64, [](R r) { return r.pocket.restMaterial.toolCornerRadius; }),
        value(815, F64, [](R r) { return r.pocket.restMaterial.spare; }),
        value(823, I32, [](R r) { return r.pocket.restMaterial.adjustmentMode; }),
        value(827, F64, [](R r) { return r.pocket.restMaterial.adjustment; }),
        value(835, F64, [](R r) { return r.pocket.restMaterial.spareLength; }),
        text(871, [](R r) { return r.pocket.restMaterial.modelUrl; }),
        value(999, I32, [](R r) { return r.pocket.direction; }),
    };
    addDepth(rows, 715, [](R r) -> const LegacyDepthLimit& { return r.pocket.depthLimit; });
    return rows;
}

std::vector<Row> horizontalClearingRows() {
    // Tolerance and stock to leave are four-byte floats here, at 735 and 739, followed directly by
    // an integer at 743. Reading the tolerance as a double would take in the stock's bytes too.
    // This strategy also has a second flag word at 687, so a bit row there writes 687 to 690 and
    // not the word at 642.
    std::vector<Row> rows = {
        bit(642, 0x4, [](R r) { return r.horizontalClearing.linkByZLevel; }),
        bit(642, 0x8, [](R r) { return r.horizontalClearing.linkPerCluster; }),
        bit(642, 0x10, [](R r) { return r.horizontalClearing.isOpen; }),
        bit(642, 0x20, [](R r) { return r.horizontalClearing.fitArcs; }),
        bit(642, 0x40, [](R r) { return r.horizontalClearing.allowUndercut; }),
        bit(642, 0x80, [](R r) { return r.horizontalClearing.orderFromBottom; }),
        value(646, BYTE, [](R r) { return r.horizontalClearing.stepover.legacyBool49; }),
        value(647, F64, [](R r) { return r.horizontalClearing.stepover.minimumStepover; }),
        value(655, F64, [](R r) { return r.horizontalClearing.stepover.maximumStepover; }),
        value(663, F64, [](R r) { return r.horizontalClearing.stepdown; }),
        value(671, F64, [](R r) { return r.horizontalClearing.cornerDeviation; }),
        value(679, F64, [](R r) { return r.horizontalClearing.cuttingRadius; }),
        bit(687, 0x1, [](R r) { return r.horizontalClearing.separateLeadOut; }),
        value(699, F64, [](R r) { return r.horizontalClearing.leadArcRadius; }),
        value(707, F64, [](R r) { return r.horizontalClearing.leadOutRadius; }),
        value(735, F32, [](R r) { return r.horizontalClearing.tolerance; }),
        value(739, F32, [](R r) { return r.horizontalClearing.stockToLeave; }),
        value(743, I32, [](R r) { return r.horizontalClearing.numberOfStepdowns; }),
        value(763, F64, [](R r) { return r.horizontalClearing.minimumCavityRadius; }),
        value(959, I32, [](R r) { return r.horizontalClearing.direction; }),
    };
    addDepth(rows, 715, [](R r) -> const LegacyDepthLimit& { return r.horizontalClearing.depthLimit; });
    addRest(rows, 771,
            [](R r) -> const LegacyRestMaterialSettings& { return r.horizontalClearing.restMaterial; });
    return rows;
}

std::vector<Row> scallopRows() {
    // The fields after the depth limit start at 663 + 20 = 683, as they do in the pencil,
    // parallel, radial, spiral and project tables. The same offset can mean different things
    // there: 691 is the stepover here but the cutting radius in the pencil table.
    std::vector<Row> rows = {
        bit(642, 0x2, [](R r) { return r.scallop.scallopShallowEnabled; }),
        bit(642, 0x4, [](R r) { return r.scallop.insideOut; }),
        bit(642, 0x8, [](R r) { return r.scallop.spiral; }),
        bit(642, 0x10, [](R r) { return r.scallop.legacyBool47; }),
        bit(642, 0x40, [](R r) { return r.scallop.spare; }),
        bit(642, 0x80, [](R r) { return r.scallop.addCenterPass; }),
        bit(642, 0x100, [](R r) { return r.scallop.orderByDistance; }),
        value(683, F64, [](R r) { return r.scallop.tolerance; }),
        value(691, F64, [](R r) { return r.scallop.stepover; }),
        value(699, F64, [](R r) { return r.scallop.smoothingValue; }),
        value(707, F64, [](R r) { return r.scallop.shallowAngle; }),
        value(715, F64, [](R r) { return r.scallop.shallowOverlap; }),
        value(723, F64, [](R r) { return r.scallop.stockToLeave; }),
        value(731, F64, [](R r) { return r.scallop.scallopShallowOverlap; }),
        value(927, I32, [](R r) { return r.scallop.direction; }),
    };
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.scallop.contact; });
    addDepth(rows, 663, [](R r) -> const LegacyDepthLimit& { return r.scallop.depthLimit; });
    addRest(rows, 739, [](R r) -> const LegacyRestMaterialSettings& { return r.scallop.restMaterial; });
    return rows;
}

std::vector<Row> pencilRows() {
    // Integers sit between doubles without padding, so the width of each matters. The stepover
    // count at 723 is four bytes, and the stock to leave follows at 727; reading the count as
    // eight bytes would swallow half of the stock. Likewise the two modes at 783 and 787 run
    // straight into the rest material at 791.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.pencil.legacyBool26; }),
        bit(642, 0x2, [](R r) { return r.pencil.insideOut; }),
        bit(642, 0x4, [](R r) { return r.pencil.preferClimbMilling; }),
        bit(642, 0x8, [](R r) { return r.pencil.legacyBool56; }),
        bit(642, 0x10, [](R r) { return r.pencil.spiral; }),
        bit(642, 0x20, [](R r) { return r.pencil.stepoverFullPart; }),
        value(683, F64, [](R r) { return r.pencil.tolerance; }),
        value(691, F64, [](R r) { return r.pencil.cuttingRadius; }),
        value(699, F64, [](R r) { return r.pencil.overthickness; }),
        value(707, F64, [](R r) { return r.pencil.bitangentAngle; }),
        value(715, F64, [](R r) { return r.pencil.stepover; }),
        value(723, I32, [](R r) { return r.pencil.numberOfStepovers; }),
        value(727, F64, [](R r) { return r.pencil.stockToLeave; }),
        value(735, F64, [](R r) { return r.pencil.steepAreasSlopeAngle; }),
        value(743, F64, [](R r) { return r.pencil.stepdown; }),
        value(751, F64, [](R r) { return r.pencil.upDownMillingOverlap; }),
        value(759, F64, [](R r) { return r.pencil.shallowAngle; }),
        value(767, F64, [](R r) { return r.pencil.steepAreasStepover; }),
        value(775, F64, [](R r) { return r.pencil.stepoverReferenceTool; }),
        value(783, I32, [](R r) { return r.pencil.steepAreasSlopeCuttingMode; }),
        value(787, I32, [](R r) { return r.pencil.stepoverCornerCuttingMode; }),
        value(979, I32, [](R r) { return r.pencil.direction; }),
    };
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.pencil.contact; });
    addDepth(rows, 663, [](R r) -> const LegacyDepthLimit& { return r.pencil.depthLimit; });
    addRest(rows, 791, [](R r) -> const LegacyRestMaterialSettings& { return r.pencil.restMaterial; });
    return rows;
}

std::vector<Row> parallelRows() {
    // Build 32000 takes masks 0x1 and 0x2 as stored. For the earliest builds these two flags are
    // corrected after reading, which ParallelFlagsOfEarlyBuilds checks, so these rows hold only
    // for a build late enough to need no correction.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.parallel.stepoverEnabled; }),
        bit(642, 0x2, [](R r) { return r.parallel.connectUsingCurve; }),
        bit(642, 0x8, [](R r) { return r.parallel.spare; }),
        bit(642, 0x10, [](R r) { return r.parallel.allowUndercut; }),
        bit(642, 0x20, [](R r) { return r.parallel.perpendicularFill; }),
        bit(642, 0x40, [](R r) { return r.parallel.fitArcs; }),
        bit(642, 0x80, [](R r) { return r.parallel.optimizeCutOrder; }),
        bit(642, 0x100, [](R r) { return r.parallel.automaticAngle; }),
        bit(642, 0x200, [](R r) { return r.parallel.steepAreasEnabled; }),
        bit(642, 0x400, [](R r) { return r.parallel.steepAreasTrim; }),
        value(683, F64, [](R r) { return r.parallel.tolerance; }),
        value(691, F64, [](R r) { return r.parallel.machiningAngle; }),
        value(699, F64, [](R r) { return r.parallel.stepover; }),
        value(707, F64, [](R r) { return r.parallel.finishingStepdown; }),
        value(715, F64, [](R r) { return r.parallel.steepAreasMinimumStepover; }),
        value(723, F64, [](R r) { return r.parallel.steepAreasMaximumStepdown; }),
        value(731, F64, [](R r) { return r.parallel.steepAreasIgnoreDistance; }),
        value(739, F64, [](R r) { return r.parallel.steepAreasMergeDistance; }),
        value(747, F64, [](R r) { return r.parallel.shallowAngle; }),
        value(755, F64, [](R r) { return r.parallel.shallowOverlap; }),
        value(763, I32, [](R r) { return r.parallel.finishingNumberOfSteps; }),
        value(767, F64, [](R r) { return r.parallel.stockToLeave; }),
        value(963, I32, [](R r) { return r.parallel.direction; }),
    };
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.parallel.contact; });
    addDepth(rows, 663, [](R r) -> const LegacyDepthLimit& { return r.parallel.depthLimit; });
    addRest(rows, 775, [](R r) -> const LegacyRestMaterialSettings& { return r.parallel.restMaterial; });
    return rows;
}

std::vector<Row> radialRows() {
    // The stock to leave ends at 739 and the next row starts at 763; the 24 bytes between have no
    // row. Don't close that gap when adding fields, as the offsets are absolute and the later ones
    // don't depend on it.
    std::vector<Row> rows = {
        bit(642, 0x2, [](R r) { return r.radial.connectUsingCurve; }),
        bit(642, 0x8, [](R r) { return r.radial.centerEnabled; }),
        bit(642, 0x10, [](R r) { return r.radial.useOuterRadius; }),
        bit(642, 0x20, [](R r) { return r.radial.fitArcs; }),
        bit(642, 0x40, [](R r) { return r.radial.allowUndercut; }),
        bit(642, 0x80, [](R r) { return r.radial.optimizeCutOrder; }),
        value(683, F64, [](R r) { return r.radial.tolerance; }),
        value(691, F64, [](R r) { return r.radial.stepover; }),
        value(699, F64, [](R r) { return r.radial.angleRangeFrom; }),
        value(707, F64, [](R r) { return r.radial.angleRangeTo; }),
        value(715, F64, [](R r) { return r.radial.radiusRangeInner; }),
        value(723, F64, [](R r) { return r.radial.radiusRangeOuter; }),
        value(731, F64, [](R r) { return r.radial.stockToLeave; }),
        value(763, F64, [](R r) { return r.radial.finishingStepdown; }),
        value(771, F64, [](R r) { return r.radial.shallowAngle; }),
        value(779, F64, [](R r) { return r.radial.shallowOverlap; }),
        value(787, I32, [](R r) { return r.radial.finishingNumberOfSteps; }),
        value(979, I32, [](R r) { return r.radial.direction; }),
    };
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.radial.contact; });
    addDepth(rows, 663, [](R r) -> const LegacyDepthLimit& { return r.radial.depthLimit; });
    addRest(rows, 791, [](R r) -> const LegacyRestMaterialSettings& { return r.radial.restMaterial; });
    return rows;
}

std::vector<Row> spiralRows() {
    // For the two-bit fields the single-bit rows show the shift and the two-bit rows show the
    // width. Mask 0x60 shifted down by five gives 3, and 0x100 shifted down by seven gives 2. A
    // decoder that read only one of the bits would miss at least one of these expectations.
    std::vector<Row> rows = {
        bit(642, 0x2, [](R r) { return r.spiral.connectUsingCurve; }),
        bit(642, 0x8, [](R r) { return r.spiral.centerEnabled; }),
        bit(642, 0x10, [](R r) { return r.spiral.clockwise; }),
        // Bits 5 and 6, then 7 and 8, are two-bit values.
        bit(
            642, 0x20, [](R r) { return r.spiral.legacyInt10031; }, 1),
        bit(
            642, 0x60, [](R r) { return r.spiral.legacyInt10031; }, 3),
        bit(
            642, 0x100, [](R r) { return r.spiral.insideOut; }, 2),
        bit(
            642, 0x180, [](R r) { return r.spiral.insideOut; }, 3),
        bit(642, 0x200, [](R r) { return r.spiral.useOuterRadius; }),
        bit(642, 0x400, [](R r) { return r.spiral.optimizeCutOrder; }),
        value(683, F64, [](R r) { return r.spiral.tolerance; }),
        value(691, F64, [](R r) { return r.spiral.stepover; }),
        value(699, F64, [](R r) { return r.spiral.radiusRangeInner; }),
        value(707, F64, [](R r) { return r.spiral.radiusRangeOuter; }),
        value(715, F64, [](R r) { return r.spiral.stockToLeave; }),
        value(723, F64, [](R r) { return r.spiral.spare[0]; }),
        value(731, F64, [](R r) { return r.spiral.spare[1]; }),
        value(739, F64, [](R r) { return r.spiral.spare[2]; }),
    };
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.spiral.contact; });
    addDepth(rows, 663, [](R r) -> const LegacyDepthLimit& { return r.spiral.depthLimit; });
    addRest(rows, 747, [](R r) -> const LegacyRestMaterialSettings& { return r.spiral.restMaterial; });
    return rows;
}

std::vector<Row> adaptiveClearingRows() {
    // There is no contact block here, so the depth limit starts at 646 and the tolerance follows
    // at 666. The rest material is split: its numbers run from 730 to 785, but its text lies at
    // 834, after the direction. That is why it is listed by hand and not through addRest.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.adaptiveClearing.machineCavities; }),
        bit(642, 0x2, [](R r) { return r.adaptiveClearing.rampIslands; }),
        bit(642, 0x4, [](R r) { return r.adaptiveClearing.machineFlatAreas; }),
        bit(642, 0x8, [](R r) { return r.adaptiveClearing.linkByZLevel; }),
        bit(642, 0x10, [](R r) { return r.adaptiveClearing.machineFromOutside; }),
        bit(642, 0x20, [](R r) { return r.adaptiveClearing.scallopShallowEnabled; }),
        bit(642, 0x40, [](R r) { return r.adaptiveClearing.stepUpEnabled; }),
        bit(642, 0x80, [](R r) { return r.adaptiveClearing.stepUpApplyToWalls; }),
        bit(642, 0x100, [](R r) { return r.adaptiveClearing.fitArcs; }),
        bit(642, 0x200, [](R r) { return r.adaptiveClearing.enableVolumeControl; }),
        bit(642, 0x400, [](R r) { return r.adaptiveClearing.allowUndercut; }),
        value(666, F64, [](R r) { return r.adaptiveClearing.tolerance; }),
        value(674, F64, [](R r) { return r.adaptiveClearing.optimalLoad; }),
        value(682, F64, [](R r) { return r.adaptiveClearing.maximumLoad; }),
        value(690, F64, [](R r) { return r.adaptiveClearing.stepUp; }),
        value(698, F64, [](R r) { return r.adaptiveClearing.cuttingRadius; }),
        value(706, F64, [](R r) { return r.adaptiveClearing.minimumCavityRadius; }),
        value(714, F64, [](R r) { return r.adaptiveClearing.stepdownMaximum; }),
        value(722, F64, [](R r) { return r.adaptiveClearing.stockToLeave; }),
        bit(730, 0x1, [](R r) { return r.adaptiveClearing.restMaterial.operationUnion; }),
        bit(730, 0x2, [](R r) { return r.adaptiveClearing.restMaterial.operationPrevious; }),
        bit(730, 0x10, [](R r) { return r.adaptiveClearing.restMaterial.operationGroup; }),
        value(734, I32, [](R r) { return r.adaptiveClearing.restMaterial.source; }),
        value(738, I32, [](R r) { return r.adaptiveClearing.restMaterial.operationId; }),
        value(742, F64, [](R r) { return r.adaptiveClearing.restMaterial.toolCutterDiameter; }),
        value(750, F64, [](R r) { return r.adaptiveClearing.restMaterial.toolCornerRadius; }),
        value(758, F64, [](R r) { return r.adaptiveClearing.restMaterial.spare; }),
        value(766, I32, [](R r) { return r.adaptiveClearing.restMaterial.adjustmentMode; }),
        value(770, F64, [](R r) { return r.adaptiveClearing.restMaterial.adjustment; }),
        value(778, F64, [](R r) { return r.adaptiveClearing.restMaterial.spareLength; }),
        value(786, F64, [](R r) { return r.adaptiveClearing.shallowOverlap; }),
        value(794, F64, [](R r) { return r.adaptiveClearing.shallowMinimumStepdown; }),
        value(830, I32, [](R r) { return r.adaptiveClearing.direction; }),
        text(834, [](R r) { return r.adaptiveClearing.restMaterial.modelUrl; }),
    };
    addDepth(rows, 646, [](R r) -> const LegacyDepthLimit& { return r.adaptiveClearing.depthLimit; });
    return rows;
}

std::vector<Row> adaptiveClearing2DRows() {
    // The kept flags are expected in place, not shifted down: mask 0x20 must read 32, not 1. The
    // `kept` numbers are indexed in the order of their offsets, with the named fields skipped, so
    // kept[0] is at 662 and kept[1] only at 686.
    return {
        bit(642, 0x1, [](R r) { return r.adaptiveClearing2D.topOfStockAbsolute; }),
        bit(
            642, 0x2, [](R r) { return r.adaptiveClearing2D.keptFlags; }, 0x2),
        bit(
            642, 0x20, [](R r) { return r.adaptiveClearing2D.keptFlags; }, 0x20),
        value(646, F64, [](R r) { return r.adaptiveClearing2D.tolerance; }),
        value(654, F64, [](R r) { return r.adaptiveClearing2D.topOfStock; }),
        value(662, F64, [](R r) { return r.adaptiveClearing2D.kept[0]; }),
        value(670, F64, [](R r) { return r.adaptiveClearing2D.wallTaperAngle; }),
        value(678, F64, [](R r) { return r.adaptiveClearing2D.optimalLoad; }),
        value(686, F64, [](R r) { return r.adaptiveClearing2D.kept[1]; }),
        value(694, F64, [](R r) { return r.adaptiveClearing2D.kept[2]; }),
        value(702, F64, [](R r) { return r.adaptiveClearing2D.maximumStepdown; }),
        value(710, F64, [](R r) { return r.adaptiveClearing2D.kept[3]; }),
        value(718, F64, [](R r) { return r.adaptiveClearing2D.stockToLeave; }),
        value(726, F64, [](R r) { return r.adaptiveClearing2D.maximumRampAngle; }),
        value(734, F64, [](R r) { return r.adaptiveClearing2D.rampClearance; }),
    };
}

std::vector<Row> pocket2DRows() {
    // The mode at 754 and the level at 806 have limited ranges, so they are stored as 5 and 3.
    // Their own offsets would come back as 1 and 4, the replacements for values that are too
    // large. The number of finishing passes at 710 takes its offset like any other integer.
    return {
        bit(642, 0x1, [](R r) { return r.pocket2D.topOfStockAbsolute; }),
        bit(642, 0x4, [](R r) { return r.pocket2D.roundedWalls; }),
        bit(642, 0x8, [](R r) { return r.pocket2D.stepoverLimits; }),
        bit(
            642, 0x2, [](R r) { return r.pocket2D.keptFlags; }, 0x2),
        bit(
            642, 0x400, [](R r) { return r.pocket2D.keptFlags; }, 0x400),
        value(646, F64, [](R r) { return r.pocket2D.topOfStock; }),
        value(654, F64, [](R r) { return r.pocket2D.kept[0]; }),
        value(662, F64, [](R r) { return r.pocket2D.wallTaperAngle; }),
        value(670, F64, [](R r) { return r.pocket2D.tolerance; }),
        value(678, F64, [](R r) { return r.pocket2D.roughingSmoothingDeviation; }),
        value(686, F64, [](R r) { return r.pocket2D.keptValue686; }),
        value(694, F64, [](R r) { return r.pocket2D.minimumStepover; }),
        value(702, F64, [](R r) { return r.pocket2D.maximumStepover; }),
        value(710, I32, [](R r) { return r.pocket2D.finishingPasses; }),
        value(714, F64, [](R r) { return r.pocket2D.maximumFinishingStepover; }),
        value(722, F64, [](R r) { return r.pocket2D.kept[1]; }),
        value(730, F64, [](R r) { return r.pocket2D.kept[2]; }),
        value(738, F64, [](R r) { return r.pocket2D.maximumRampAngle; }),
        value(746, F64, [](R r) { return r.pocket2D.rampClearance; }),
        valueAs(754, I32, 5, [](R r) { return r.pocket2D.keptMode; }),
        value(758, F64, [](R r) { return r.pocket2D.kept[3]; }),
        value(766, F64, [](R r) { return r.pocket2D.kept[4]; }),
        value(774, F64, [](R r) { return r.pocket2D.finishingSmoothingDeviation; }),
        value(782, F64, [](R r) { return r.pocket2D.kept[5]; }),
        value(790, F64, [](R r) { return r.pocket2D.kept[6]; }),
        value(798, F64, [](R r) { return r.pocket2D.kept[7]; }),
        valueAs(806, I32, 3, [](R r) { return r.pocket2D.keptLevel; }),
    };
}

std::vector<Row> contour2DRows() {
    // Doubles and integers are counted separately: kept[2] at 686 is followed by keptIntegers[0]
    // at 694 and then kept[3] at 698. The eight bytes at 662, 678 and 742 have no row, so an index
    // can't be worked out by dividing the distance between offsets.
    return {
        bit(
            642, 0x1, [](R r) { return r.contour2D.keptFlags; }, 0x1),
        bit(
            642, 0x8, [](R r) { return r.contour2D.keptFlags; }, 0x8),
        value(646, F64, [](R r) { return r.contour2D.kept[0]; }),
        value(654, F64, [](R r) { return r.contour2D.kept[1]; }),
        value(670, F64, [](R r) { return r.contour2D.tolerance; }),
        value(686, F64, [](R r) { return r.contour2D.kept[2]; }),
        value(694, I32, [](R r) { return r.contour2D.keptIntegers[0]; }),
        value(698, F64, [](R r) { return r.contour2D.kept[3]; }),
        value(706, F64, [](R r) { return r.contour2D.kept[4]; }),
        value(714, I32, [](R r) { return r.contour2D.keptIntegers[1]; }),
        value(718, F64, [](R r) { return r.contour2D.kept[5]; }),
        value(726, F64, [](R r) { return r.contour2D.kept[6]; }),
        value(734, F64, [](R r) { return r.contour2D.kept[7]; }),
        value(750, F64, [](R r) { return r.contour2D.kept[8]; }),
    };
}

std::vector<Row> swarfRows() {
    // The cutting mode is stored as 6, the highest value that is kept, and the sync mode as 2,
    // inside its range of 0 to 4. The offsets 678 and 734 would have been replaced by 0 and 4.
    // OutOfRangeValuesAreReplaced covers the values beyond these limits.
    return {
        bit(642, 0x1, [](R r) { return r.swarf.repeatPass; }),
        bit(642, 0x2, [](R r) { return r.swarf.otherSide; }),
        bit(642, 0x4, [](R r) { return r.swarf.alongTop; }),
        value(646, F64, [](R r) { return r.swarf.tolerance; }),
        value(654, F64, [](R r) { return r.swarf.stockToLeave; }),
        value(662, F64, [](R r) { return r.swarf.axialShift; }),
        value(670, F64, [](R r) { return r.swarf.toolOffset; }),
        valueAs(678, I32, 6, [](R r) { return r.swarf.cuttingMode; }),
        value(682, F64, [](R r) { return r.swarf.passOverlap; }),
        value(690, F64, [](R r) { return r.swarf.stepdownMaximum; }),
        value(698, I32, [](R r) { return r.swarf.numberOfStepdowns; }),
        value(702, F64, [](R r) { return r.swarf.rampAngle; }),
        value(710, F64, [](R r) { return r.swarf.fanDistance; }),
        value(718, F64, [](R r) { return r.swarf.maximumSegmentLength; }),
        value(726, F64, [](R r) { return r.swarf.maximumToolAxisSweep; }),
        valueAs(734, I32, 2, [](R r) { return r.swarf.syncMode; }),
    };
}

std::vector<Row> facingRows() {
    // The cutting mode at 734 is expected back unchanged, so it gets the plain offset, unlike the
    // swarf's field of the same name. The stepover at 706 is also the input to the cutter
    // percentage, which PercentagesOfTheCutter checks.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.facing.trimPasses; }),
        bit(642, 0x2, [](R r) { return r.facing.evenSteps; }),
        value(666, F64, [](R r) { return r.facing.tolerance; }),
        value(674, F64, [](R r) { return r.facing.stockToLeave; }),
        value(682, F64, [](R r) { return r.facing.machiningAngle; }),
        value(690, F64, [](R r) { return r.facing.stepdownMaximum; }),
        value(698, F64, [](R r) { return r.facing.finishingStepdown; }),
        value(706, F64, [](R r) { return r.facing.finishingStepover; }),
        value(714, F64, [](R r) { return r.facing.overlapAcross; }),
        value(722, F64, [](R r) { return r.facing.overlapAlong; }),
        value(730, I32, [](R r) { return r.facing.finishingNumberOfLevels; }),
        value(734, I32, [](R r) { return r.facing.cuttingMode; }),
        value(738, I32, [](R r) { return r.facing.direction; }),
    };
    addDepth(rows, 646, [](R r) -> const LegacyDepthLimit& { return r.facing.depthLimit; });
    return rows;
}

std::vector<Row> projectRows() {
    // The integer at 707 ends at 711, but the next row is at 715; the four bytes between have no
    // row. The rest material starts at 739, so its text ends at 927, where the direction is
    // stored.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.project.optimizeCutOrder; }),
        value(683, F64, [](R r) { return r.project.tolerance; }),
        value(691, F64, [](R r) { return r.project.finishingStepover; }),
        value(699, F64, [](R r) { return r.project.finishingStepdown; }),
        value(707, I32, [](R r) { return r.project.numberOfStepdowns; }),
        value(715, F64, [](R r) { return r.project.upDownMillingOverlap; }),
        value(723, F64, [](R r) { return r.project.shallowAngle; }),
        value(731, F64, [](R r) { return r.project.stockToLeave; }),
        value(927, I32, [](R r) { return r.project.direction; }),
    };
    addContact(rows, [](R r) -> const LegacyContactConditions& { return r.project.contact; });
    addDepth(rows, 663, [](R r) -> const LegacyDepthLimit& { return r.project.depthLimit; });
    addRest(rows, 739, [](R r) -> const LegacyRestMaterialSettings& { return r.project.restMaterial; });
    return rows;
}

std::vector<Row> hybridRows() {
    // Two directions follow the rest material, whose text ends at 746 + 188 = 934: the general one
    // there and the shallow one at 938. The offsets give them different test values, so swapping
    // the two fields would show.
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.hybrid.addCenterPass; }),
        bit(642, 0x2, [](R r) { return r.hybrid.fitArcs; }),
        bit(642, 0x4, [](R r) { return r.hybrid.spiral; }),
        bit(642, 0x8, [](R r) { return r.hybrid.insideOut; }),
        bit(642, 0x40, [](R r) { return r.hybrid.evenSteps; }),
        bit(642, 0x80, [](R r) { return r.hybrid.scallopShallowEnabled; }),
        bit(642, 0x100, [](R r) { return r.hybrid.machineSteepFirst; }),
        bit(642, 0x200, [](R r) { return r.hybrid.ignoreFlatAreas; }),
        bit(642, 0x400, [](R r) { return r.hybrid.orderByDepth; }),
        value(666, I32, [](R r) { return r.hybrid.shallowStrategy; }),
        value(670, I32, [](R r) { return r.hybrid.shallowMethod; }),
        value(674, F64, [](R r) { return r.hybrid.tolerance; }),
        value(682, F64, [](R r) { return r.hybrid.finishingStepover; }),
        value(690, F64, [](R r) { return r.hybrid.finishingStepdown; }),
        value(698, F64, [](R r) { return r.hybrid.machiningAngle; }),
        value(706, F64, [](R r) { return r.hybrid.shallowAngle; }),
        value(714, F64, [](R r) { return r.hybrid.shallowMinimumStepdown; }),
        value(722, F64, [](R r) { return r.hybrid.shallowStepover; }),
        value(730, F64, [](R r) { return r.hybrid.smoothingValue; }),
        value(738, F64, [](R r) { return r.hybrid.stockToLeave; }),
        value(934, I32, [](R r) { return r.hybrid.direction; }),
        value(938, I32, [](R r) { return r.hybrid.shallowDirection; }),
    };
    addDepth(rows, 646, [](R r) -> const LegacyDepthLimit& { return r.hybrid.depthLimit; });
    addRest(rows, 746, [](R r) -> const LegacyRestMaterialSettings& { return r.hybrid.restMaterial; });
    return rows;
}

std::vector<Row> drillingRows() {
    std::vector<Row> rows = {
        bit(642, 0x1, [](R r) { return r.drilling.customParametersEnabled; }),
        bit(642, 0x2, [](R r) { return r.drilling.topAbsolute; }),
        bit(642, 0x4, [](R r) { return r.drilling.bottomAbsolute; }),
        bit(642, 0x8, [](R r) { return r.drilling.bottomFromTop; }),
        bit(642, 0x10, [](R r) { return r.drilling.topFromBottom; }),
        bit(642, 0x20, [](R r) { return r.drilling.holeDiameterFromTool; }),
        bit(642, 0x40, [](R r) { return r.drilling.addTipToDepth; }),
        bit(642, 0x80, [](R r) { return r.drilling.gougeCheckToolDiameter; }),
        bit(642, 0x100, [](R r) { return r.drilling.gougeCheckToolTip; }),
        bit(642, 0x200, [](R r) { return r.drilling.top3D; }),
        value(666, F64, [](R r) { return r.drilling.tolerance; }),
        value(674, F64, [](R r) { return r.drilling.stockToLeave; }),
        value(682, F64, [](R r) { return r.drilling.minimumHoleDiameter; }),
        value(690, F64, [](R r) { return r.drilling.maximumHoleDiameter; }),
        value(698, F64, [](R r) { return r.drilling.chamferWidth; }),
        value(706, F64, [](R r) { return r.drilling.minimumHoleDepth; }),
        value(714, F64, [](R r) { return r.drilling.legacyDouble20021; }),
        value(722, F64, [](R r) { return r.drilling.top; }),
        value(730, F64, [](R r) { return r.drilling.bottom; }),
        value(738, F64, [](R r) { return r.drilling.breakthrough; }),
        value(762, F64, [](R r) { return r.drilling.firstPeck; }),
        value(770, F64, [](R r) { return r.drilling.subsequentPeck; }),
        value(778, F64, [](R r) { return r.drilling.peckClearance; }),
        value(786, F64, [](R r) { return r.drilling.retractAmount; }),
        value(794, F64, [](R r) { return r.drilling.dwell; }),
        value(802, F64, [](R r) { return r.drilling.shift; }),
        value(890, I32, [](R r) { return r.drilling.drillingCycle; }),
    };
    // Custom values 1 to 10 at 810 to 882.
    for (int index = 1; index <= 10; ++index) {
        // Custom values are counted from 1, so index 1 lies at 802 + 8 = 810 and index 10 at 882,
        // ending at 890 where the drilling cycle begins. The index is captured by value because
        // the row is read after the loop; a reference would by then point to a variable that no
        // longer exists.
        rows.push_back(value(802 + 8 * static_cast<size_t>(index), F64,
                             [index](R r) { return r.drilling.getCustomParameter(index); }));
    }
    addDepth(rows, 646, [](R r) -> const LegacyDepthLimit& { return r.drilling.depthLimit; });
    // This is the highest use of the record: the text starts at 894 + 60 = 954 and its 128 bytes
    // end at 1082. The writer doesn't check bounds, so the record's size in record() has to stay
    // at least that large.
    addRest(rows, 894, [](R r) -> const LegacyRestMaterialSettings& { return r.drilling.restMaterial; });
    return rows;
}

// Gives each text field its own content, such as "model-823" for offset 823, so that two swapped
// texts can't compare equal.
std::string textFor(size_t offset) { return "model-" + std::to_string(offset); }

// Each test decodes into a newly constructed record, with operation() from the base fixture
// supplying the host side, such as the cutter and the operation's text. The usual order is to set
// up the tool or text first, then build a record and decode it, because the decoder looks these up
// while it runs.
class LegacyStrategyBlockTest : public HostOperationTest {
protected:
    LegacyParameterRecord decode(const RecordWriter& writer, bool metric = true) {
        // A fresh record per call, so a value from an earlier decode can't make a later check
        // pass. Fields the decoder leaves alone keep their constructed values, which several tests
        // compare against.
        LegacyParameterRecord record;
        decodeLegacyRecord(record, writer.image(), operation(), metric);
        return record;
    }
    // A host tool of `diameter` in slot 1 for the operation.
    void useTool(double diameter, bool metric) {
        mastercam::tp_tool tool;
        // Clears the fields that aren't set below, which could otherwise hold leftover stack
        // contents. The cast to void* keeps compilers from warning about memset on a class type.
        std::memset(static_cast<void*>(&tool), 0, sizeof tool);
        tool.slot = 1;
        tool.tool_no = 1;
        tool.type = 10;
        tool.dia = diameter;
        tool.metric = metric ? 1 : 0;
        // The tool has to be stored under slot 1 before the operation is pointed at that slot. A
        // fatal assertion returns from the enclosing function, so this helper must return void,
        // and on failure the slot is not set.
        ASSERT_TRUE(mastercam::control::setTool(tool));
        operation().setToolSlot(1);
    }
    static RecordWriter record(int strategy, uint32_t build = 32000) {
        // 1090 bytes cover the longest table, which ends at 1082. Bytes not written stay zero, and
        // this also ends the texts that are shorter than their field.
        RecordWriter writer(1090);
        // The build is split over two bytes: 32000 is 0x7D00, so byte 8 gets 0x7D and byte 15 gets
        // 0. The explicit uint8_t keeps the strategy to the single byte 40.
        writer.build(build).put<uint8_t>(40, static_cast<uint8_t>(strategy));
        return writer;
    }
};

// Build 32000 needs no correction, and a tool without a diameter computes no
// percentage, so every field holds exactly what was stored.
TEST_F(LegacyStrategyBlockTest, EveryStoredFieldLandsInItsBlock) {
    // The keys are the strategy numbers as stored in the record. Numbers 13, 14, 17, 19, 20, 22
    // and 23 are left out because they have no block; StrategiesWithoutABlockAreReportedOnce
    // handles those. A new block needs a table and an entry here, and its number removed from that
    // test.
    const std::pair<int, std::vector<Row>> strategies[] = {
        {0, contourRows()},
        {1, pocketRows()},
        {2, horizontalClearingRows()},
        {3, scallopRows()},
        {4, pencilRows()},
        {5, parallelRows()},
        {6, radialRows()},
        {7, spiralRows()},
        {8, adaptiveClearingRows()},
        {9, adaptiveClearing2DRows()},
        {10, contour2DRows()},
        {11, pocket2DRows()},
        {12, swarfRows()},
        {15, facingRows()},
        {16, projectRows()},
        {18, hybridRows()},
        {21, drillingRows()},
    };
    for (const auto& [strategy, rows] : strategies) {
        SCOPED_TRACE(testing::Message() << "strategy " << strategy);
        // One record holds the non-bit fields of a strategy at the same time. Overlapping rows
        // would overwrite each other, so a wrong width or offset in a table also shows up as a
        // mismatch.
        RecordWriter values = record(strategy);
        for (const Row& row : rows) {
            const bool given = !std::isnan(row.stored);
            const auto n = static_cast<int32_t>(row.offset);
            switch (row.kind) {
                case I32:
                    values.put(row.offset, given ? static_cast<int32_t>(row.stored) : n);
                    break;
                case F32:
                    // A float holds these values exactly, as the offsets are small and the
                    // fraction is a half. The cast also sets the width: without it put() would
                    // deduce double and write eight bytes over the neighbour.
                    values.put(row.offset, static_cast<float>(n + 0.5));
                    break;
                case F64:
                    values.put(row.offset, n + 0.5);
                    break;
                case BYTE:
                    // The braces fix the type, so exactly one byte is written. A plain 1 would be
                    // an int and spill over three bytes of the next field, for example from 646
                    // into the double at 647.
                    values.put(row.offset, uint8_t{1});
                    break;
                case TEXT:
                    values.text(row.offset, textFor(row.offset));
                    break;
                case BIT:
                    // Setting the flags together would let two swapped bits pass unnoticed, so the
                    // flag words stay zero here and each mask is tried by itself further down.
                    break;
            }
        }
        const LegacyParameterRecord decoded = decode(values);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "offset " << row.offset);
            const bool given = !std::isnan(row.stored);
            switch (row.kind) {
                case I32:
                    EXPECT_EQ(row.read(decoded), given ? row.stored : static_cast<double>(row.offset));
                    break;
                case F32:
                case F64:
                    // Both widths share one check because offset plus a half is exact in a float
                    // as well as a double. EXPECT_EQ is therefore right here, and no tolerance is
                    // needed.
                    EXPECT_EQ(row.read(decoded), static_cast<double>(row.offset) + 0.5);
                    break;
                case BYTE:
                    EXPECT_EQ(row.read(decoded), 1.0);
                    break;
                case TEXT: {
                    const std::string expected = textFor(row.offset);
                    // Building the u16string from the char range widens each character by itself,
                    // which is correct because textFor yields only ASCII.
                    EXPECT_EQ(row.text(decoded), std::u16string(expected.begin(), expected.end()));
                    break;
                }
                case BIT:
                    // Decodes a new record in which this mask is the only content apart from the
                    // header and strategy. The read must give the expected value, so a bit taken
                    // from the wrong position reads 0 and fails.
                    EXPECT_EQ(row.read(decode(record(strategy).put(row.offset, row.mask))), row.expected)
                        << "mask " << row.mask;
                    // The counterpart with the word clear. It catches a field the decoder never
                    // assigns, whose constructed value might happen to match the expectation
                    // above.
                    EXPECT_EQ(row.read(decode(record(strategy))), 0.0) << "mask " << row.mask;
                    break;
            }
        }
    }
}

// Values outside a field's range are replaced; the swarf fields are read as
// unsigned, so a negative value counts as too large.
TEST_F(LegacyStrategyBlockTest, OutOfRangeValuesAreReplaced) {
    struct Case {
        int strategy;
        size_t offset;
        int32_t stored;
        int32_t expected;
        Read read;
    };
    const Read swarfMode = [](R r) { return r.swarf.cuttingMode; };
    const Read swarfSync = [](R r) { return r.swarf.syncMode; };
    const Read pocketLevel = [](R r) { return r.pocket2D.keptLevel; };
    const Read pocketMode = [](R r) { return r.pocket2D.keptMode; };
    // The replacement differs by field. The swarf mode keeps 0 to 6 and falls back to 0, so -1,
    // read as 4294967295, also gives 0. The sync mode is cut to its maximum, so 5 and -2 both give
    // 4. The pocket level is clamped at both ends: -3 gives 0 and 9 gives 4. The pocket mode falls
    // back to 1, both for 6 and for -1. Values at or inside a limit come back unchanged.
    const Case cases[] = {
        {12, 678, 7, 0, swarfMode},   {12, 678, 6, 6, swarfMode},    {12, 678, -1, 0, swarfMode},
        {12, 734, 5, 4, swarfSync},   {12, 734, 4, 4, swarfSync},    {12, 734, 0, 0, swarfSync},
        {12, 734, -2, 4, swarfSync},  {11, 806, -3, 0, pocketLevel}, {11, 806, 9, 4, pocketLevel},
        {11, 806, 2, 2, pocketLevel}, {11, 754, 6, 1, pocketMode},   {11, 754, -1, 1, pocketMode},
        {11, 754, 0, 0, pocketMode},
    };
    for (const Case& c : cases) {
        // `stored` is an int32_t, so put() writes exactly the four bytes of the field, including
        // the sign of negative values.
        EXPECT_EQ(c.read(decode(record(c.strategy).put(c.offset, c.stored))), c.expected)
            << c.offset << " holding " << c.stored;
    }
}

TEST_F(LegacyStrategyBlockTest, CuttingRadiusFromBuild16796) {
    struct Case {
        int strategy;
        size_t offset;
        uint32_t build;
        double stored, expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // From build 16796 on the stored radius is used, but negative values and NaN become 0. NaN has
    // its own case because a simple `radius < 0` test is false for it and would let it through.
    // One build earlier, a valid 0.25 must still read 0. The cases cover three strategies that
    // store the radius at the same offset.
    for (const Case& c :
         {Case{0, 679, 16796, -1.0, 0}, Case{0, 679, 16796, 0.25, 0.25}, Case{0, 679, 16796, nan, 0},
          Case{0, 679, 16795, 0.25, 0}, Case{1, 679, 16795, 0.25, 0}, Case{1, 679, 16796, 0.5, 0.5},
          Case{2, 679, 16796, -0.5, 0}, Case{2, 679, 32000, 0.75, 0.75}}) {
        const LegacyParameterRecord r = decode(record(c.strategy, c.build).put(c.offset, c.stored));
        // The blocks are separate members of the record, so the radius has to be read from the one
        // that belongs to the strategy.
        const double radius = c.strategy == 0   ? r.contour.cuttingRadius
                              : c.strategy == 1 ? r.pocket.cuttingRadius
                                                : r.horizontalClearing.cuttingRadius;
        EXPECT_EQ(radius, c.expected) << c.strategy << " build " << c.build << " holding " << c.stored;
    }
}

// Builds up to 13404 stored no rest-material adjustment for the finishing
// strategies: it is 0.5 mm, or 0.02 in an inch document.
TEST_F(LegacyStrategyBlockTest, RestAdjustmentOfEarlyFinishingRecords) {
    struct Case {
        int strategy;
        size_t adjustment;
        uint32_t build;
        bool metric;
        double expected;
    };
    // The stored 3.25 differs from both defaults, so the result shows whether the stored value was
    // used. Builds 13404 and 13405 mark the boundary for the scallop. Strategy 18, the hybrid,
    // keeps 3.25 even at build 13000, so it does not belong to the corrected group. The inch
    // default is 0.02 exactly, not 0.5 mm converted, which would be about 0.0197. Each offset is
    // the start of the rest material plus 52.
    for (const Case& c : {Case{3, 739 + 52, 13404, false, 0.02}, Case{3, 739 + 52, 13404, true, 0.5},
                          Case{3, 739 + 52, 13405, false, 3.25}, Case{0, 763 + 52, 100, true, 0.5},
                          Case{7, 747 + 52, 13000, false, 0.02}, Case{18, 746 + 52, 13000, false, 3.25}}) {
        const LegacyParameterRecord r = decode(record(c.strategy, c.build).put(c.adjustment, 3.25), c.metric);
        const LegacyRestMaterialSettings& rest = c.strategy == 3   ? r.scallop.restMaterial
                                                 : c.strategy == 0 ? r.contour.restMaterial
                                                 : c.strategy == 7 ? r.spiral.restMaterial
                                                                   : r.hybrid.restMaterial;
        EXPECT_DOUBLE_EQ(rest.adjustment, c.expected) << c.strategy << " build " << c.build;
    }
}

TEST_F(LegacyStrategyBlockTest, ParallelFlagsOfEarlyBuilds) {
    // Only bit 0x1, the stepover flag, is stored. At build 59 it is ignored and the stepover reads
    // false; from 60 on it counts. The curve flag reads true up to build 87 although its bit is
    // clear, and from 88 on it follows the bit and reads false. The four builds are the two sides
    // of each boundary.
    for (const auto& [build, stepover, curve] :
         {std::tuple{59u, false, true}, {60u, true, true}, {87u, true, true}, {88u, true, false}}) {
        const LegacyParameterRecord r = decode(record(5, build).put<uint32_t>(642, 0x1));
        EXPECT_EQ(r.parallel.stepoverEnabled, stepover) << build;
        EXPECT_EQ(r.parallel.connectUsingCurve, curve) << build;
    }
}

// Before build 62 the pocket's model was the operation's own text.
TEST_F(LegacyStrategyBlockTest, EarliestPocketsTakeTheOperationsText) {
    // The operation's text stays in place for both decodes, and both records also store a text of
    // their own. The two checks therefore differ in the build alone, and show which source wins on
    // each side of 62.
    ASSERT_TRUE(MasterCam::writeOperationText(operation().getId(), u"model of the operation"));
    EXPECT_EQ(decode(record(1, 61).text(871, "stored")).pocket.restMaterial.modelUrl,
              u"model of the operation");
    EXPECT_EQ(decode(record(1, 62).text(871, "stored")).pocket.restMaterial.modelUrl, u"stored");
}

// Model texts written before builds 13562 (13607 for adaptive clearing) are
// not kept; the pocket keeps its own.
TEST_F(LegacyStrategyBlockTest, EarlyModelTextsAreCleared) {
    struct Case {
        int strategy;
        size_t text;
        uint32_t build;
        bool kept;
    };
    // The cases fix both boundaries from each side: 13561 against 13562 for the contour and 13606
    // against 13607 for adaptive clearing. The project at build 13000 keeps its text as well, so
    // clearing applies to particular strategies and can't be moved to the shared rest material
    // reading without a condition.
    for (const Case& c :
         {Case{0, 763 + 60, 13561, false}, Case{0, 763 + 60, 13562, true}, Case{21, 894 + 60, 13561, false},
          Case{8, 834, 13606, false}, Case{8, 834, 13607, true}, Case{1, 871, 13000, true},
          Case{16, 739 + 60, 13000, true}}) {
        const LegacyParameterRecord r = decode(record(c.strategy, c.build).text(c.text, "kept"));
        const std::u16string& text = c.strategy == 0    ? r.contour.restMaterial.modelUrl
                                     : c.strategy == 21 ? r.drilling.restMaterial.modelUrl
                                     : c.strategy == 8  ? r.adaptiveClearing.restMaterial.modelUrl
                                     : c.strategy == 1  ? r.pocket.restMaterial.modelUrl
                                                        : r.project.restMaterial.modelUrl;
        EXPECT_EQ(text, c.kept ? u"kept" : u"") << c.strategy << " build " << c.build;
    }
}

TEST_F(LegacyStrategyBlockTest, TextsEndAtTheFirstZeroOrAfter128Bytes) {
    // Exactly fills the field and so leaves no room for a terminating zero; the reader has to stop
    // by length.
    const std::string full(128, 'x');
    EXPECT_EQ(decode(record(0).text(763 + 60, full)).contour.restMaterial.modelUrl.size(), 128u);
    // The byte after the pocket's text (its direction) is not part of it.
    EXPECT_EQ(decode(record(1).text(871, full).put<uint8_t>(999, 'y')).pocket.restMaterial.modelUrl,
              std::u16string(128, u'x'));
    // "ab" takes bytes 823 and 824, byte 825 stays zero, and 'c' goes to 826. The text must end at
    // the zero, so whatever follows it within the field is ignored.
    EXPECT_EQ(
        decode(record(0).text(763 + 60, "ab").put<uint8_t>(763 + 63, 'c')).contour.restMaterial.modelUrl,
        u"ab");
}

// Percentages of the operation's cutter; the adaptive clearing of builds up
// to 122 stored its load as that percentage, turned into a length in the
// document's unit.
TEST_F(LegacyStrategyBlockTest, PercentagesOfTheCutter) {
    // With a 10 mm cutter a percentage is ten times the length: a stepover of 2.0 gives 20 and 4.5
    // gives 45. The slot must be set before decoding, because the percentages are worked out
    // during the decode.
    useTool(10, true);
    const LegacyParameterRecord contour = decode(record(0).put(956, 2.0).put(964, 4.5));
    EXPECT_DOUBLE_EQ(contour.contour.stepover.minimumStepoverPercent, 20);
    EXPECT_DOUBLE_EQ(contour.contour.stepover.maximumStepoverPercent, 45);
    const LegacyParameterRecord pocket = decode(record(1).put(647, 1.0).put(655, 3.0));
    EXPECT_DOUBLE_EQ(pocket.pocket.stepover.minimumStepoverPercent, 10);
    EXPECT_DOUBLE_EQ(pocket.pocket.stepover.maximumStepoverPercent, 30);
    EXPECT_DOUBLE_EQ(decode(record(2).put(655, 5.0)).horizontalClearing.stepover.maximumStepoverPercent, 50);
    // For the facing strategy the percentage comes from the finishing stepover at 706: 5.0 of 10
    // is 50.
    EXPECT_DOUBLE_EQ(decode(record(15).put(706, 5.0)).facing.maximumStepoverPercent, 50);

    struct Case {
        uint32_t build;
        bool metricDocument;
        double stored, length, percent;
    };
    // Build 123 stores the length, so 2.5 gives 25 percent of the 10 mm cutter. Build 122 stores
    // the percentage, so 25 gives 2.5 mm. In an inch document the same record gives 2.5 / 25.4,
    // about 0.098 inch, while the percentage stays 25 because the unit cancels out.
    for (const Case& c : {Case{123, true, 2.5, 2.5, 25}, Case{122, true, 25, 2.5, 25},
                          Case{122, false, 25, 2.5 / 25.4, 25}}) {
        const LegacyParameterRecord r = decode(record(8, c.build).put(674, c.stored), c.metricDocument);
        EXPECT_DOUBLE_EQ(r.adaptiveClearing.optimalLoad, c.length) << c.build;
        EXPECT_DOUBLE_EQ(r.adaptiveClearing.loadOptimal, c.percent) << c.build;
    }

    // Without a cutter diameter the percentages keep their defaults.
    useTool(0, true);
    // Expectations are taken from a newly constructed record and not written as numbers, so the
    // checks stay right if the defaults change.
    const LegacyParameterRecord defaults;
    const LegacyParameterRecord none = decode(record(0).put(956, 2.0));
    EXPECT_EQ(none.contour.stepover.minimumStepoverPercent, defaults.contour.stepover.minimumStepoverPercent);
    EXPECT_EQ(decode(record(8).put(674, 2.0)).adaptiveClearing.loadOptimal,
              defaults.adaptiveClearing.loadOptimal);
}

// Collects assertion reports for as long as the object lives. The constructor installs it and the
// destructor puts the former handler back, so tests that run later aren't affected.
class BlockReportAssertions : public AssertionHandler {
public:
    // `reports` is declared before `previous_` and is thus constructed first, so the list is ready
    // by the time this object is installed as handler. The reset is needed because the report is
    // made once per process: a test that ran earlier could already have used it up, and the list
    // would stay empty.
    BlockReportAssertions() : previous_(setAssertionHandler(this)) { resetLegacyStrategyBlockReport(); }
    // Needed because the handler is a local object of the test; leaving it installed would keep a
    // pointer to a destroyed object.
    ~BlockReportAssertions() override { setAssertionHandler(previous_); }
    int report(const char16_t* text, const SourceLocation& location) override {
        // Joins message and source name into one string, so a test can compare both with a single
        // expectation.
        reports.push_back(std::u16string(text) + u" @ " + location.file);
        return 0;
    }
    std::vector<std::u16string> reports;

private:
    // The handler to put back; this class doesn't own it and never deletes it.
    AssertionHandler* previous_;
};

// Strategies without a block import without one; the first is reported once
// in the process, and their blocks keep the constructed values.
TEST_F(LegacyStrategyBlockTest, StrategiesWithoutABlockAreReportedOnce) {
    // Must come before the first decode, since the report is made during decoding.
    BlockReportAssertions assertions;
    // 13 appears again at the end to show that a strategy met before isn't reported a second time
    // either, after the others have passed without a report of their own.
    for (int strategy : {13, 14, 17, 19, 20, 22, 23, 13}) {
        // 683 and 666 are where strategies with a block keep their tolerance, for example the
        // scallop and the drilling. If an unknown strategy were decoded as one of those, 9.5 would
        // appear in its block.
        const LegacyParameterRecord r = decode(record(strategy).put(683, 9.5).put(666, 9.5));
        EXPECT_EQ(r.strategy, strategy);
        EXPECT_EQ(r.scallop.tolerance, LegacyParameterRecord().scallop.tolerance);
    }
    // Comparing the whole list checks the count, the text and the source name together: eight
    // decodes must leave exactly this one entry.
    EXPECT_EQ(assertions.reports, std::vector<std::u16string>{u"Unhandled strategy. @ qor/Parameters"});
    // The blocks that exist report nothing.
    decode(record(0));
    EXPECT_EQ(assertions.reports.size(), 1u);
}

// Only the record's own block is decoded.
TEST_F(LegacyStrategyBlockTest, OtherBlocksKeepTheirValues) {
    const LegacyParameterRecord defaults;
    // The three offsets hold tolerances of different blocks: 683 for the scallop, 707 for the
    // contour and 666 for adaptive clearing and drilling. In a scallop record 707 is the shallow
    // angle and 666 falls inside the depth limit, so only the scallop tolerance may become 7.5.
    const LegacyParameterRecord r = decode(record(3).put(683, 7.5).put(707, 7.5).put(666, 7.5));
    EXPECT_EQ(r.scallop.tolerance, 7.5);
    EXPECT_EQ(r.contour.tolerance, defaults.contour.tolerance);
    EXPECT_EQ(r.adaptiveClearing.tolerance, defaults.adaptiveClearing.tolerance);
    EXPECT_EQ(r.drilling.tolerance, defaults.drilling.tolerance);
}

}  // namespace
