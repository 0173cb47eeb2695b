#pragma once
// The small view beside a tool's fields: the tool with its shaft and holder,
// as a lit solid or a black outline, optionally with a translucent band over
// the zone being edited. It has no input of its own: the owner sets what it
// shows, marks it dirty and invalidates it; the off-screen rendering and the
// painting are the base's.

#include <cstdint>
#include <optional>

#include "geometry/NCTool.h"
#include "qor/opengl/OpenGLWidget.h"

class ToolOpenGLWidget : public OpenGLWidget {
    DECLARE_DYNCREATE(ToolOpenGLWidget)

public:
    // The zones a band can mark (`highlightZone`); any other value marks none.
    static constexpr int32_t ZONE_NONE = 0;
    static constexpr int32_t ZONE_CORNER = 1;
    static constexpr int32_t ZONE_FLUTE = 2;
    static constexpr int32_t ZONE_SHOULDER = 3;
    static constexpr int32_t ZONE_SHAFT = 4;
    static constexpr int32_t ZONE_BODY = 5;
    static constexpr int32_t ZONE_HOLDER = 6;
    static constexpr int32_t ZONE_HOLDER_SECTION = 7;

    // Heights along the tool axis, the tip at 0.
    struct Band {
        double from = 0;
        double to = 0;
    };

    // How a client area shows the tool: its width and height with shaft and
    // holder, the side of the orthographic box, and the scales of x and z
    // that keep the tool's proportions in a client area that is not square.
    struct Frame {
        double width = 0;
        double height = 0;
        double extent = 0;
        double scaleX = 1;
        double scaleZ = 1;
    };

    // True: only the white background.
    bool noTool = true;
    // True: a shaded solid; false: an outline.
    bool solid = true;
    int32_t highlightZone = ZONE_NONE;
    // The holder section that ZONE_HOLDER_SECTION marks.
    int32_t activeSection = 0;
    // The geometry part of the tool shown, in the tool's own unit.
    NCTool geometry;

    // The owner's step for a new tool: its geometry, normalised. The caller
    // still sets `dirty` and invalidates the window.
    void setGeometry(const ToolGeometry& tool);

    // The band of a zone of `geometry`, or none where the zone draws none.
    std::optional<Band> band(int32_t zone) const;
    Frame frame(int32_t clientWidth, int32_t clientHeight) const;

    void render() override;
};
