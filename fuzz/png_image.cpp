// PNG pictures: any bytes decode into a whole picture or are refused with a
// reason, leaving the picture given as it was; a decoded picture scales, and
// written as a PNG file (its colours, without alpha) reads back the same.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/gdi/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::ui;
    PixelImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {0x12345678};
    const std::string refused = decodePng(fuzz::text(data, size), image);
    if (!refused.empty()) {
        fuzz::check(image.width == 1 && image.height == 1 && image.pixels.size() == 1 &&
                        image.pixels[0] == 0x12345678,
                    "a refused picture changed the one given");
        return 0;
    }
    fuzz::check(image.width > 0 && image.height > 0 &&
                    image.pixels.size() == static_cast<size_t>(image.width) * image.height,
                "a decoded picture is not whole");
    const PixelImage scaled = scaleImage(image, 3, 2);
    fuzz::check(scaled.width == 3 && scaled.height == 2 && scaled.pixels.size() == 6,
                "a scaled picture is not whole");
    // Large pictures would make every run slow; their colours are no other case.
    if (image.pixels.size() > 4096) {
        return 0;
    }
    PixelImage colours = image;
    for (uint32_t& pixel : colours.pixels) {
        pixel &= 0x00FFFFFF;
    }
    const std::string path = (fuzz::scratchFolder() / "picture.png").string();
    fuzz::check(writePng(path, colours).empty(), "a decoded picture cannot be written");
    PixelImage again;
    fuzz::check(readPng(path, again).empty(), "a written picture cannot be read");
    fuzz::check(
        again.width == colours.width && again.height == colours.height && again.pixels == colours.pixels,
        "a written picture reads otherwise");
    return 0;
}
