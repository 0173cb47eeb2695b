#pragma once
// A tool rendered as a lit solid into an off-screen picture with an OpenGL
// context of its own, independent of any window: the setup sheets' tool
// pictures.

#include <cstdint>

#include "geometry/NCTool.h"
#include "qor/opengl/OffscreenBitmap.h"

class ToolPicture {
public:
    // The box the picture shows and how finely the solid is cut.
    struct Frame {
        double extent = 0;          // the side of the orthographic box
        double chordTolerance = 0;  // of the solid
        uint32_t slices = 0;
    };

    // Keeps a copy of the tool with its geometry normalised.
    explicit ToolPicture(const NCTool& tool);

    // Renders into a new 24-bit picture of the size; false when the picture has
    // pixels already or a drawing step fails. The thread's current OpenGL
    // context is current again afterwards.
    bool render(OffscreenBitmap& picture, PictureSize size);
    // The solid and the outline for a drawing of that extent, inside a context
    // and projection the caller has set up.
    void drawSolid(double width, double height);
    void drawOutline(double width, double height);
    // In the current context: an orthographic box of the side `extent`, the
    // white head light, and the tool axis up the picture with its tip below.
    static void setUpScene(double extent);
    // In the current context: a white picture, cleared depth, blending and smooth
    // shading, and no lighting until the scene turns it on.
    static void clearScene();

    // The frame of a picture of this tool.
    Frame frame() const;
    const NCTool& getTool() const { return tool; }

private:
    NCTool tool;
};
