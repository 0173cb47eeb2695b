/*
 * Fills the layout in two passes: the strategy picks the blocks, then the ramping style picks the
 * fields, but only where the strategy ramps. Later assignments override earlier ones, so the order
 * of the steps is part of the rules.
 */
#include "qor/ui/pages/tables/LinkingLayout.h"

LinkingLayout linkingLayout(Strategy::Type strategy, int32_t rampingStyle) {
    LinkingLayout layout;
    layout.leads = true;
    layout.explicitHorizontalLeadOut = strategy != Strategy::CONTOUR;
    switch (strategy) {
        case Strategy::POCKET:
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::ADAPTIVE_CLEARING:
        case Strategy::ADAPTIVE_CLEARING_2D:
            layout.ramping = true;
            layout.transition = TransitionBox::SHORT;
            break;
        case Strategy::PENCIL:
            layout.transition = TransitionBox::SHORT;
            break;
        // The transition box stays NONE, its default, so drilling shows neither leads nor a
        // transition.
        case Strategy::DRILLING:
            layout.leads = false;
            break;
        default:
            layout.transition = TransitionBox::TALL;
            layout.contactRamp = true;
            layout.loop = strategy == Strategy::CONTOUR || strategy == Strategy::SCALLOP ||
                          strategy == Strategy::HYBRID;
            break;
    }
    layout.surfaceTransitions = strategy == Strategy::CONTOUR;
    // Must follow the switch: it replaces the SHORT box that the switch gave both adaptive
    // strategies with MIDDLE.
    if (strategy == Strategy::ADAPTIVE_CLEARING || strategy == Strategy::ADAPTIVE_CLEARING_2D) {
        layout.onlyPlungeAndHelix = true;
        layout.transition = TransitionBox::MIDDLE;
        layout.liftAndBackFeed = true;
    }
    // Without ramping the style is ignored and its fields keep their false defaults.
    if (!layout.ramping) {
        return layout;
    }
    switch (rampingStyle) {
        case RAMP_PROFILE:
        case RAMP_SMOOTH_PROFILE:
        case RAMP_HELIX:
            layout.rampAngle = true;
            layout.zClearance = true;
            layout.minimumProfileDiameter = true;
            // Style 1 (helix) thus sets four fields, while 0 and 5 set the first three.
            layout.helixDiameter = rampingStyle == RAMP_HELIX;
            break;
        case RAMP_ZIG_ZAG:
            layout.rampAngle = true;
            layout.zClearance = true;
            layout.zigZag = true;
            layout.secondMinimumDiameter = strategy == Strategy::POCKET;
            break;
        default:
            // Plunging and predrilling need no field; a style the page does
            // not know shows none either.
            break;
    }
    return layout;
}
