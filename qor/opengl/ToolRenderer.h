#pragma once
// Draws a tool as a shaded OpenGL solid of revolution about +Z, from the tip at
// z = 0 upwards, each section (flute, shoulder, shaft, holder) in its own
// colour. It walks the tool's profile exactly as the tool's measurements do.
// The caller sets up context, projection, lights and material, and saves the
// model-view matrix: the renderer moves it up as it stacks the sections.

#include <cstdint>

class NCTool;

class ToolRenderer {
public:
    // Draw flags: leave the top open; draw from the custom profile; draw the
    // profile's outer envelope; split profile lines at the section ends.
    static constexpr int OPEN_TOP = 1;
    static constexpr int CUSTOM_PROFILE = 2;
    static constexpr int PROFILE_ENVELOPE = 4;
    static constexpr int SPLIT_PROFILE = 8;

    // Every change of radius draws its flat ring or disc (the backplot's
    // choice); otherwise radius changes draw nothing.
    bool closeSteps = false;
    // The largest sagitta of the chords of arcs, in the tool's length unit.
    double chordTolerance = 0;
    uint32_t slices = 0;
    float alpha = 1;
    // The outline's current radius and height; the caller starts both at 0 and
    // may read them after drawing.
    double radius = 0;
    double height = 0;

    // lastSection: 0 the cutting part and flute, 1 with the shoulder, 2 with the
    // shaft, 3 with the holder.
    void draw(const NCTool& tool, int flags, int lastSection);
};
