#pragma once
// Toolbar-style button images from a 32-bit TGA: the normal, disabled and hot
// pictures blended over the button face colour.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace mfcutil::widgets {

// The size of the frame the pictures are copied into; only images of this
// size are taken.
inline constexpr int32_t kButtonImageSize = 16;

// Three pictures of width x height pixels, 3 bytes each (blue, green, red),
// rows from bottom to top without padding.
struct TgaButtonImages {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> normal;
    std::vector<uint8_t> disabled;
    std::vector<uint8_t> hot;
};

// Converts the TGA over the face colour (0x00BBGGRR); none for data that is not
// an uncompressed 32-bit TGA of the frame's size or that is cut short.
std::optional<TgaButtonImages> convertTgaButtonImages(std::string_view data, uint32_t faceColour);

// Adds one picture to each list from the "binary" resource `id` (over the
// system's button face colour); a resource that does not convert adds none.
void loadTGAImageList(platform::ui::ImageListHandle normal, platform::ui::ImageListHandle disabled,
                      platform::ui::ImageListHandle hot, int32_t id);

}  // namespace mfcutil::widgets
