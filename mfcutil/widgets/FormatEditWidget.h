#pragma once
// A label showing a sample text in a chosen colour on a chosen background, in
// its dialog's font; the preferences' message formats show one beside each
// colour button. The owner sets the colours and the text and repaints it.

#include <cstdint>
#include <string>

#include "platform/ui/controls/ControlObjects.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/GdiObjects.h"

namespace mfcutil::widgets {

class FormatEditWidget : public platform::ui::CStatic {
public:
    uint32_t backgroundColour = 0xFFFFFF;
    uint32_t textColour = 0;
    std::u16string text;

    // The background and one line of text from just inside the corner, in
    // the parent's font; what does not fit is cut at the border.
    void paint(platform::ui::DeviceContextHandle dc);

protected:
    void OnPaint();
    void OnRButtonDown(uint32_t flags, platform::ui::Point point);
    DECLARE_MESSAGE_MAP()

private:
    platform::ui::CFont font_;
};

}  // namespace mfcutil::widgets
