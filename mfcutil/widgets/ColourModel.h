#pragma once
// Colours (0x00BBGGRR) in the HLS model, packed as hue in bits 0-7 (0-255 for
// 0-360 degrees), lightness in bits 8-15 and saturation in bits 16-23.

#include <cstdint>

namespace mfcutil::widgets {

uint32_t rgbToHls(uint32_t colour);
uint32_t hlsToRgb(uint32_t hls);
// Lightness and saturation moved by a percentage: towards full for 1 to 100,
// towards none for -1 to -100; the hue stays.
uint32_t adjustColor(uint32_t colour, int32_t lightnessPercent, int32_t saturationPercent);

}  // namespace mfcutil::widgets
