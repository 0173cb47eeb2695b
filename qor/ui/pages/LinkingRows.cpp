/*
 * Supplies the retraction combo and the contact ramp choices as ready-made table rows for pages to
 * build on.
 */
#include "qor/ui/pages/LinkingRows.h"

namespace linkingrows {

const Message RETRACTION_ITEMS[3] = {"Shortest path", "Minimum retraction", "Full retraction"};

ComboSpec retractionPolicy() {
    return {.control = 1062,
            .items = RETRACTION_ITEMS,
            .parameters = {P::LINKING_RETRACTION_POLICY_POLICY, P::LINKING_RETRACTION_POLICY_POLICY},
            .picture = 1061,
            .bitmaps = RETRACTION_BITMAPS};
}

namespace {

// Each item carries its stored value because position and value can differ: without the loop,
// "Disabled" is the third item but still stands for 3.
const ValueItem WITH_LOOP[] = {{0, "Straight line"}, {1, "Curve"}, {2, "Loop"}, {3, "Disabled"}};
const ValueItem WITHOUT_LOOP[] = {{0, "Straight line"}, {1, "Curve"}, {3, "Disabled"}};
const ValueItem WITHOUT_CURVE[] = {{0, "Straight line"}, {2, "Loop"}, {3, "Disabled"}};

}  // namespace

// The strategy is ignored, and the spans stay valid because the arrays are static.
std::span<const ValueItem> contactRampWithLoop(Strategy::Type) { return WITH_LOOP; }
std::span<const ValueItem> contactRampWithoutLoop(Strategy::Type) { return WITHOUT_LOOP; }
std::span<const ValueItem> contactRampWithoutCurve(Strategy::Type) { return WITHOUT_CURVE; }

}  // namespace linkingrows
