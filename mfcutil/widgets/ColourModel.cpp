/*
 * Converts colours between packed RGB and packed HLS and shifts their lightness and saturation.
 * adjustColor packs the colour with rgbToHls, moves two of the three bytes and unpacks the result
 * with hlsToRgb; the floating-point Hls record is the step between the packed forms. Packing
 * rounds to 255 steps, so a trip there and back can change a channel slightly.
 */
#include "mfcutil/widgets/ColourModel.h"

#include <algorithm>
#include <cmath>

namespace mfcutil::widgets {

namespace {

struct Hls {
    double hue = 0;         // degrees
    double lightness = 0;   // 0..1
    double saturation = 0;  // 0..1
};

Hls toHls(uint32_t colour) {
    const double r = colour & 0xFF;
    const double g = (colour >> 8) & 0xFF;
    const double b = (colour >> 16) & 0xFF;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    Hls hls;
    hls.lightness = (high + low) / 510.0;
    // Greys leave with hue and saturation 0; going on would divide by a range of 0.
    if (high == low) {
        return hls;
    }
    const double range = high - low;
    hls.saturation = hls.lightness <= 0.5 ? range / (high + low) : range / (510.0 - high - low);
    const double dr = (high - r) / range;
    const double dg = (high - g) / range;
    const double db = (high - b) / range;
    // With two channels at the top the later of green and blue decides.
    if (b == high) {
        hls.hue = (dg - dr + 4) * 60;
    } else if (g == high) {
        hls.hue = (dr - db + 2) * 60;
    } else {
        hls.hue = (db - dg + 6) * 60;
    }
    // With red on top the hue runs from 300 to 420 degrees. Orange (255, 128, 0) gives about 390
    // and becomes 30; pure red gives exactly 360 and stays there, so it packs as hue 255.
    if (hls.hue > 360) {
        hls.hue -= 360;
    }
    return hls;
}

// Piecewise ramp over the hue circle: up from m1 to m2 below 60 degrees, m2 up to 180, down again
// until 240, then m1. toRgb reads it at hue +120, +0 and -120 for red, green and blue, hence the
// wrapping first.
double channel(double m1, double m2, double hue) {
    while (hue < 0) {
        hue += 360;
    }
    while (hue > 360) {
        hue -= 360;
    }
    if (hue < 60) {
        return m1 + (m2 - m1) * hue / 60;
    }
    if (hue < 180) {
        return m2;
    }
    if (hue < 240) {
        return m1 + (m2 - m1) * (240 - hue) / 60;
    }
    return m1;
}

uint32_t toRgb(const Hls& hls) {
    const auto byte = [](double value) {
        return static_cast<uint32_t>(std::clamp(value * 255.0, 0.0, 255.0));
    };
    if (hls.saturation == 0) {
        const uint32_t grey = byte(hls.lightness);
        return grey | (grey << 8) | (grey << 16);
    }
    const double l = hls.lightness;
    const double s = hls.saturation;
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return byte(channel(m1, m2, hls.hue + 120)) | (byte(channel(m1, m2, hls.hue)) << 8) |
           (byte(channel(m1, m2, hls.hue - 120)) << 16);
}

uint32_t scaled(double unit) { return static_cast<uint32_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255)); }

// Multiplies before the integer division so small percentages are not lost: 128 moved by 20 gives
// 128 + 127 * 20 / 100 = 153, and by -25 gives 96. 0 changes nothing; the clamp catches
// percentages beyond 100 either way.
int32_t moved(int32_t value, int32_t percent) {
    if (percent >= 1) {
        value += (255 - value) * percent / 100;
    } else if (percent < 0) {
        value = value * (percent + 100) / 100;
    }
    return std::clamp(value, 0, 255);
}

}  // namespace

uint32_t rgbToHls(uint32_t colour) {
    const Hls hls = toHls(colour);
    const uint32_t hue = static_cast<uint32_t>(std::lround(hls.hue * 255 / 360)) & 0xFF;
    return hue | (scaled(hls.lightness) << 8) | (scaled(hls.saturation) << 16);
}

uint32_t hlsToRgb(uint32_t hls) {
    return toRgb({(hls & 0xFF) * 360.0 / 255, ((hls >> 8) & 0xFF) / 255.0, ((hls >> 16) & 0xFF) / 255.0});
}

// A grey carries hue 0, so raising its saturation tints it red.
uint32_t adjustColor(uint32_t colour, int32_t lightnessPercent, int32_t saturationPercent) {
    const uint32_t hls = rgbToHls(colour);
    const int32_t lightness = moved(static_cast<int32_t>((hls >> 8) & 0xFF), lightnessPercent);
    const int32_t saturation = moved(static_cast<int32_t>((hls >> 16) & 0xFF), saturationPercent);
    return hlsToRgb((hls & 0xFF) | (uint32_t(lightness) << 8) | (uint32_t(saturation) << 16));
}

}  // namespace mfcutil::widgets
