#pragma once
// Draws a tool's side outline as lines in the plane y = 0 at absolute heights,
// both sides of the axis, in the colour the caller set. The same walk as
// ToolRenderer's; steps of radius are always drawn.

class NCTool;

class ToolOutlineRenderer {
public:
    double chordTolerance = 0;
    double radius = 0;
    double height = 0;

    // Flags and last section as ToolRenderer::draw.
    void draw(const NCTool& tool, int flags, int lastSection);
};
