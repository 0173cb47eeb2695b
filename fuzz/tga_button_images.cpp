// TGA button pictures: any bytes convert or are refused without reading past
// them, whatever the face colour; a converted image is of the frame's size
// with three full pictures, and over a black face the hot picture is nowhere
// darker than the normal one.

#include "fuzz/FuzzSupport.h"
#include "mfcutil/widgets/TgaButtonImages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mfcutil::widgets;
    const std::string_view bytes = fuzz::text(data, size);
    const auto images = convertTgaButtonImages(bytes, 0x00C0D0E0);
    const auto overBlack = convertTgaButtonImages(bytes, 0);
    fuzz::check(images.has_value() == overBlack.has_value(), "the face colour changed what is taken");
    if (!images) {
        return 0;
    }
    fuzz::check(images->width == kButtonImageSize && images->height == kButtonImageSize,
                "a picture of another size was taken");
    const size_t count = size_t(kButtonImageSize) * kButtonImageSize * 3;
    fuzz::check(
        images->normal.size() == count && images->disabled.size() == count && images->hot.size() == count,
        "a picture is not complete");
    fuzz::check(bytes.size() >= 18 + count / 3 * 4, "a picture was taken from too few bytes");
    for (size_t i = 0; i < count; ++i) {
        fuzz::check(overBlack->hot[i] >= overBlack->normal[i], "a hot picture is darker than the normal one");
    }
    return 0;
}
