#pragma once
// How the backplot and verify panels want the toolpath, the tool and the
// stock drawn: one process-wide record that the panels change and the
// graphics hooks read. It lives for the process and is not stored.

#include <cstdint>

#include "nc/NCToolpath.h"

namespace panels {

struct BackplotSettings {
    // Toolpath display modes.
    static constexpr int32_t MODE_HIDE = 0;
    static constexpr int32_t MODE_ALL = 1;
    static constexpr int32_t MODE_CURRENT_OPERATION = 2;
    static constexpr int32_t MODE_BEFORE = 3;
    static constexpr int32_t MODE_AFTER = 4;
    static constexpr int32_t MODE_TAIL = 5;

    bool highlight = true;
    bool showTool = true;
    bool customTool = true;
    bool showRapids = true;
    bool showToolAxis = true;
    bool loopAnimation = true;
    bool dynamicRotation = true;
    bool stockSides = true;
    // 0 flute, 1 shoulder, 2 shaft, 3 holder.
    int32_t toolPart = 3;
    // 0 fast, 1 normal, 2 nicest.
    int32_t quality = 1;
    int32_t toolpathMode = MODE_ALL;
    int32_t colorization = 1;
    int32_t verifyQuality = 2;
    // The motion picked in the graphics window; distance -1 for none.
    NCToolpath::Position pickedPosition;
    // Changes whenever the tool's look changes, so a drawing cache knows to
    // rebuild; never 0.
    uint32_t toolRevision = 2;
    bool showBoundingBox = false;
    bool hollowTool = false;
    bool shadowTool = false;
    bool showPoints = false;
    bool showToolpath = false;
    bool minimized = false;
    bool transparentTool = false;
    bool dragging = false;
    // The verify panel's transparent stock.
    bool transparentStock = false;

    // One step on; after the largest value it goes on at 1.
    void nextToolRevision() { toolRevision = toolRevision == UINT32_MAX ? 1 : toolRevision + 1; }
    void clearPickedPosition() { pickedPosition = NCToolpath::Position(); }

    static BackplotSettings settings;
};

}  // namespace panels
