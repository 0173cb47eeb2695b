#pragma once
// What the general linking page shows for an operation's strategy and
// ramping style: the blocks of controls, which of the three transition boxes,
// whether the contact ramp offers "Loop", which ramping radio buttons can be
// chosen and which ramping fields belong to the style. The first rule that
// matches the strategy decides the blocks; the style decides the ramping
// fields of the strategies that ramp.

#include <cstdint>

#include "qor/parameters/Strategy.h"

enum class TransitionBox : int32_t { NONE, SHORT, MIDDLE, TALL };

struct LinkingLayout {
    bool leads = false;  // the lead block, the keep down and the maximum transition distance
    TransitionBox transition = TransitionBox::NONE;
    bool contactRamp = false;
    bool loop = false;                // the contact ramp offers "Loop"
    bool surfaceTransitions = false;  // "Transition on surface" and "Allow 3D leads"
    bool liftAndBackFeed = false;
    bool ramping = false;
    bool onlyPlungeAndHelix = false;  // the other ramping radios are disabled
    // The ramping fields of the style (all false without ramping).
    bool rampAngle = false;
    bool zClearance = false;
    bool minimumProfileDiameter = false;
    bool helixDiameter = false;
    bool zigZag = false;
    bool secondMinimumDiameter = false;  // the minimum diameter beside the zig zag fields
    // The horizontal lead out and its sweep can be made explicit.
    bool explicitHorizontalLeadOut = false;

    bool operator==(const LinkingLayout&) const = default;
};

// The ramping styles as stored.
enum RampingStyle : int32_t {
    RAMP_PROFILE = 0,
    RAMP_HELIX = 1,
    RAMP_ZIG_ZAG = 2,
    RAMP_PLUNGE = 3,
    RAMP_PREDRILL = 4,
    RAMP_SMOOTH_PROFILE = 5,
};

LinkingLayout linkingLayout(Strategy::Type strategy, int32_t rampingStyle);
