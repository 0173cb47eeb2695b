#pragma once
// What the window holding a page offers its expression fields: taking a value
// from geometry the user picks in the host's graphics. The parameters sheet
// implements it; a field finds it as the parent of its page.

#include <cstdint>

namespace mfcutil::widgets {

class GraphicsPicker {
public:
    virtual ~GraphicsPicker() = default;
    // Runs one picking command for the field's pick target; the picked value
    // comes back into the parameter the target stands for.
    virtual void selectFromGraphics(uint32_t command, int32_t target) = 0;
};

}  // namespace mfcutil::widgets
