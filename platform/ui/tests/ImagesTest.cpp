// PNG pictures from memory, icons, pictures from resources and what image
// lists keep of an icon's or a bitmap's alpha.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/ImageList.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/ImageResources.h"
#include "platform/ui/gdi/Png.h"
#include "testsupport/PngBytes.h"

namespace {

using namespace platform::ui;
using testsupport::pngBytes;

// A 32-bit memory context filled with one colour (0x00BBGGRR).
struct ImagesCanvas {
    // Made by the member initializer, so the context already exists when the constructor body
    // creates and selects the bitmap.
    DeviceContextHandle dc = createCompatibleDC(nullptr);
    GdiObjectHandle bitmap;
    GdiObjectHandle previous;

    // The bitmap has to be selected before the fill, because a memory context draws into whatever
    // bitmap it currently holds. What it held before is kept for the destructor.
    ImagesCanvas(int32_t width, int32_t height, uint32_t fill) {
        bitmap = createCompatibleBitmap(dc, width, height);
        previous = selectObject(dc, bitmap);
        fillSolidRect(dc, {0, 0, width, height}, fill);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a context, so
    // the former one goes back first. The context goes last because selectObject still needs it.
    ~ImagesCanvas() {
        selectObject(dc, previous);
        deleteObject(bitmap);
        deleteDC(dc);
    }
};

// Opaque red, half-transparent green, transparent blue, opaque white.
const std::vector<uint32_t> kFourPixels{0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF};

// An empty string from decodePng means success and any other text is the reason for a refusal. The
// pixels are compared as whole 0xAARRGGBB values, so the blue hidden under alpha 0 must survive
// decoding as well.
TEST(PngDecodeTest, AlphaIsKeptAndDamagedOrCutBytesChangeNothing) {
    const std::string bytes = pngBytes(2, 2, kFourPixels);
    ASSERT_FALSE(bytes.empty());
    PixelImage image;
    ASSERT_EQ(decodePng(bytes, image), "");
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, kFourPixels);

    // Each refusal names a reason and leaves the picture read before.
    const PixelImage before = image;
    std::string damaged = bytes;
    // XOR with a non-zero value is certain to change the byte while the length stays the same, so
    // this case can only be refused by looking at the content.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
    // The cuts fall at different depths: 8 bytes are the PNG signature alone, and dropping 13
    // bytes removes the 12-byte IEND chunk together with the last byte of the chunk before it.
    for (const std::string& bad :
         {std::string(), std::string("not a picture"), bytes.substr(0, 8), bytes.substr(0, bytes.size() / 2),
          bytes.substr(0, bytes.size() - 13), damaged}) {
        EXPECT_NE(decodePng(bad, image), "") << bad.size();
        EXPECT_EQ(image.pixels, before.pixels);
        EXPECT_EQ(image.width, before.width);
    }
}

// Colour has to be weighted by alpha when pixels are mixed. A plain average per channel would pull
// the green of the invisible column into the red edge.
TEST(PngDecodeTest, ScalingLendsNoColourFromTransparentPixels) {
    // Left column opaque red, right column transparent green.
    PixelImage image{2, 2, {0xFFFF0000, 0x0000FF00, 0xFFFF0000, 0x0000FF00}};
    const PixelImage scaled = scaleImage(image, 4, 4);
    ASSERT_EQ(scaled.pixels.size(), 16u);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(scaled.at(0, y), 0xFFFF0000u);
        EXPECT_EQ(scaled.at(3, y) >> 24, 0u);
        // Column 1 has its centre a quarter of the way from the red source pixel to the
        // transparent one. A linear mix gives it about three quarters of 255, or 191, which is
        // above 0x80, while its colour must stay pure red.
        const uint32_t middle = scaled.at(1, y);
        EXPECT_GT(middle >> 24, 0x80u);
        EXPECT_EQ(middle & 0xFFFFFF, 0xFF0000u) << "no green bleeds in";
    }
    // At an unchanged size even the colour under transparent pixels has to come back as it was. A
    // zero width or an empty source gives an empty picture.
    EXPECT_EQ(scaleImage(image, 2, 2).pixels, image.pixels);
    EXPECT_TRUE(scaleImage(image, 0, 4).pixels.empty());
    EXPECT_TRUE(scaleImage(PixelImage{}, 4, 4).pixels.empty());
}

TEST(IconTest, ResourcesLoadAtTheirSizeOrTheAskedOneAndDrawBlended) {
    const ResourceModule module = resourceModule(u"icon tests");
    addResource(module, u"ICON", u"FOUR", pngBytes(2, 2, kFourPixels));
    addResource(module, u"ICON", u"LARGE", pngBytes(32, 32, 0xFF102030));
    // The signature is correct but no chunk follows it, so the resource is found and fails only
    // when it is decoded.
    addResource(module, u"ICON", u"BROKEN", "\x89PNG\r\n\x1a\n cut");
    // Counts are compared with this starting value, so icons that were alive before the test do
    // not matter.
    const size_t alive = liveIconCount();

    // The name is stored as FOUR and asked for in lower case, so the lookup has to ignore case. A
    // size of 0 by 0 keeps the picture's own 2 by 2.
    const IconHandle four = loadIconResource(module, u"four", 0, 0);
    ASSERT_NE(four, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(getIconPixels(four, width, height, pixels));
    EXPECT_EQ(pixels, kFourPixels);

    const IconHandle small = loadIconResource(nullptr, u"LARGE", 16, 16);  // through the chain
    ASSERT_TRUE(getIconSize(small, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    // Four ways to get no icon: bytes that do not decode, an unknown name, a name that exists only
    // in another module, and a negative size. The live count further down also shows that none of
    // them left an icon behind.
    EXPECT_EQ(loadIconResource(module, u"BROKEN", 16, 16), nullptr);
    EXPECT_EQ(loadIconResource(module, u"MISSING", 16, 16), nullptr);
    EXPECT_EQ(loadIconResource(resourceModule(u"icon tests, other"), u"FOUR", 0, 0), nullptr);
    EXPECT_EQ(loadIconResource(module, u"FOUR", -1, 16), nullptr);

    {
        ImagesCanvas canvas(4, 4, rgb(255, 255, 255));
        // With 0 by 0 the icon is drawn 2 by 2, so from (1, 1) it covers x and y 1 to 2 and leaves
        // (0, 0) outside.
        ASSERT_TRUE(drawIconEx(canvas.dc, 1, 1, four, 0, 0, DI_NORMAL));
        EXPECT_EQ(getPixel(canvas.dc, 1, 1), rgb(255, 0, 0));
        // Alpha 0x80 is 128 of 255, so 127 parts of the white remain: red and blue become 127, and
        // green is 128 + 127 = 255.
        EXPECT_EQ(getPixel(canvas.dc, 2, 1), rgb(127, 255, 127));  // half green over white
        EXPECT_EQ(getPixel(canvas.dc, 1, 2), rgb(255, 255, 255));  // transparent: left alone
        EXPECT_EQ(getPixel(canvas.dc, 0, 0), rgb(255, 255, 255));
        ASSERT_TRUE(drawIconEx(canvas.dc, 0, 0, four, 4, 4, DI_NORMAL));
        EXPECT_EQ(getPixel(canvas.dc, 0, 0), rgb(255, 0, 0));  // drawn at the asked size
        EXPECT_EQ(getPixel(canvas.dc, 3, 3), rgb(255, 255, 255));
        EXPECT_FALSE(drawIconEx(canvas.dc, 0, 0, nullptr, 0, 0, DI_NORMAL));
    }
    // Just the two successful loads, four and small, add to the count; drawing adds nothing.
    EXPECT_EQ(liveIconCount(), alive + 2);
    EXPECT_TRUE(destroyIcon(four));
    // A second destroy of the same handle must be refused and must not lower the count again.
    EXPECT_FALSE(destroyIcon(four));
    EXPECT_FALSE(isIcon(four));
    EXPECT_TRUE(destroyIcon(small));
    EXPECT_EQ(liveIconCount(), alive);
}

// A picture control whose text names a resource ("#number" or a name) shows
// that picture, and frees it when it goes unless a replacement handed it back.
TEST(IconTest, PictureControlsLoadTheResourceTheirTextNames) {
    // The controls are created without naming this module, so the lookup behind them has to find
    // the resources from the text alone.
    const ResourceModule module = resourceModule(u"picture control tests");
    addResource(module, u"BITMAP", 131u, pngBytes(2, 2, kFourPixels));
    addResource(module, u"ICON", u"PICTURE.ICON", pngBytes(2, 2, kFourPixels));
    const size_t alive = liveIconCount();
    const auto make = [](std::u16string_view text, uint32_t kind) {
        return createWindow(0, u"Static", text, WS_POPUP | kind, 0, 0, 40, 40, nullptr, 0);
    };
    const WindowHandle bitmap = make(u"#131", SS_BITMAP);
    // The message result is the handle itself. The control still owns the bitmap at this point, so
    // the test only looks at it.
    const auto held = reinterpret_cast<GdiObjectHandle>(sendMessage(bitmap, STM_GETIMAGE, IMAGE_BITMAP));
    BitmapRecord record;
    // getObject returns the number of bytes it filled in, so a full record shows that the handle
    // is a live bitmap.
    ASSERT_EQ(getObject(held, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.width, 2);

    const WindowHandle icon = make(u"picture.icon", SS_ICON);
    const auto shown = reinterpret_cast<IconHandle>(sendMessage(icon, STM_GETICON));
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(getIconSize(shown, width, height));
    // The stored picture is 2 by 2 and is scaled up for the icon, whereas the bitmap above kept
    // its own width of 2.
    EXPECT_EQ(width, 32);  // the system's icon size
    // Only the icon counts here, since the bitmap is a GDI object.
    EXPECT_EQ(liveIconCount(), alive + 1);

    // A name nothing provides, and a text that names nothing, leave the control empty.
    for (const auto& [text, kind] : {std::pair{u"#132", SS_BITMAP}, std::pair{u"#", SS_ICON}}) {
        // The first text is a well-formed number with no resource behind it, the second a # with
        // no number after it. Both controls are still created, and they answer 0 when asked for
        // their image.
        const WindowHandle empty = make(text, kind);
        EXPECT_EQ(sendMessage(empty, STM_GETIMAGE, kind == SS_BITMAP ? IMAGE_BITMAP : IMAGE_ICON), 0);
        destroyWindow(empty);
    }

    // Handed back, the bitmap is the caller's; the icon goes with its control.
    EXPECT_EQ(sendMessage(bitmap, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LResult>(held));
    EXPECT_TRUE(destroyWindow(bitmap));
    EXPECT_EQ(getObject(held, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_TRUE(deleteObject(held));
    EXPECT_TRUE(destroyWindow(icon));
    // Nobody took the icon back, so destroying its control destroyed it too and the count returns
    // to its start.
    EXPECT_FALSE(isIcon(shown));
    EXPECT_EQ(liveIconCount(), alive);
}

// Loading drops the alpha without blending: each pixel keeps its three colour bytes, even where it
// was fully transparent.
TEST(IconTest, BitmapResourcesBecomeDibSectionsOfTheirColours) {
    const ResourceModule module = resourceModule(u"bitmap tests");
    addResource(module, u"BITMAP", 129u, pngBytes(2, 2, kFourPixels));
    const GdiObjectHandle bitmap = loadBitmapResource(module, 129u);
    ASSERT_NE(bitmap, nullptr);
    DibSection dib;
    // Asking for the larger DibSection fills in the header as well as the bitmap fields, which
    // works only for a bitmap made as a DIB section.
    ASSERT_EQ(getObject(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.bitmap.bitsPixel, 24);
    EXPECT_EQ(dib.header.height, 2);  // bottom-up
    const auto* bits = static_cast<const uint8_t*>(dib.bitmap.bits);
    // The bottom row first: transparent blue (its colour kept), then white.
    EXPECT_EQ(bits[0], 0xFF);
    // Bytes within a pixel run blue, green, red, so pure blue reads FF 00 00.
    EXPECT_EQ(bits[1], 0x00);
    EXPECT_EQ(bits[2], 0x00);
    // Step by the reported row width and not by 2 * 3 = 6: DIB rows are padded to a multiple of
    // four bytes, which makes 8 here.
    const uint8_t* top = bits + dib.bitmap.widthBytes;
    EXPECT_EQ(top[2], 0xFF);  // red
    EXPECT_EQ(top[0], 0x00);
    deleteObject(bitmap);
    // An unknown number gives no bitmap, and neither does a depth of 16; the tests here get
    // bitmaps at 24 and 32 bits.
    EXPECT_EQ(loadBitmapResource(module, 130u), nullptr);
    EXPECT_EQ(createBitmapFromImage(PixelImage{2, 2, kFourPixels}, 16), nullptr);
}

// The same icon goes into three kinds of list and is drawn over grey, so the two pixels with
// partial or no alpha show what each list stored.
TEST(ImageListIconTest, EachKindOfListKeepsWhatItCanOfAnIcon) {
    const IconHandle icon = createIconFromPixels(2, 2, kFourPixels);
    ASSERT_NE(icon, nullptr);
    struct Case {
        uint32_t flags;
        uint32_t transparentDrawn;  // the transparent pixel over a grey canvas
        uint32_t halfDrawn;         // the half-green one
    };
    const uint32_t grey = rgb(100, 100, 100);
    // Half green over grey 100 gives 100 * 127 / 255, about 50, for red and blue, and 128 + 50 =
    // 178 for green. Over black only the 128 remains.
    const Case cases[] = {
        {ILC_COLOR32, grey, rgb(50, 178, 50)},           // alpha kept: blended on drawing
        {ILC_COLOR24 | ILC_MASK, grey, rgb(0, 128, 0)},  // mask kept, the rest over black
        {ILC_COLOR24, rgb(0, 0, 0), rgb(0, 128, 0)},     // everything over black
    };
    for (const Case& c : cases) {
        const ImageListHandle list = imageListCreate(2, 2, c.flags, 0, 4);
        // Index -1 appends and returns the new index. An existing index is replaced and returned,
        // while index 2, one past the end, is refused, as is a null icon.
        EXPECT_EQ(imageListReplaceIcon(list, -1, icon), 0);
        EXPECT_EQ(imageListReplaceIcon(list, -1, icon), 1);
        EXPECT_EQ(imageListReplaceIcon(list, 0, icon), 0);  // in place: the count stays
        EXPECT_EQ(imageListReplaceIcon(list, 2, icon), -1);
        EXPECT_EQ(imageListReplaceIcon(list, -1, nullptr), -1);
        EXPECT_EQ(imageListGetImageCount(list), 2);
        ImagesCanvas canvas(2, 2, grey);
        // Image 1 is the appended one that the in-place replacement of image 0 must not have
        // touched.
        ASSERT_TRUE(imageListDraw(list, 1, canvas.dc, 0, 0, ILD_TRANSPARENT));
        EXPECT_EQ(getPixel(canvas.dc, 0, 0), rgb(255, 0, 0)) << c.flags;
        EXPECT_EQ(getPixel(canvas.dc, 1, 1), rgb(255, 255, 255)) << c.flags;
        EXPECT_EQ(getPixel(canvas.dc, 1, 0), c.halfDrawn) << c.flags;
        EXPECT_EQ(getPixel(canvas.dc, 0, 1), c.transparentDrawn) << c.flags;
        imageListDestroy(list);
    }
    // An icon of another size is brought to the list's.
    const ImageListHandle large = imageListCreate(8, 8, ILC_COLOR32, 0, 4);
    EXPECT_EQ(imageListReplaceIcon(large, -1, icon), 0);
    ImagesCanvas canvas(8, 8, grey);
    ASSERT_TRUE(imageListDraw(large, 0, canvas.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(getPixel(canvas.dc, 0, 0), rgb(255, 0, 0));
    // The bottom left corner comes from the transparent pixel, so the canvas must still show
    // through after scaling.
    EXPECT_EQ(getPixel(canvas.dc, 0, 7), grey);
    imageListDestroy(large);
    destroyIcon(icon);
}

// A bitmap does not say whether its fourth bytes mean anything, so a 32-bit list has to judge by
// their values.
TEST(ImageListIconTest, ThirtyTwoBitListsTakeABitmapsAlphaOnlyWhenItHasOne) {
    const GdiObjectHandle withAlpha = createBitmapFromImage(PixelImage{2, 2, kFourPixels}, 32);
    ImagesCanvas blank(2, 2, rgb(9, 9, 9));  // drawn on: fourth bytes all 0
    const uint32_t grey = rgb(100, 100, 100);
    const ImageListHandle deep = imageListCreate(2, 2, ILC_COLOR32, 0, 4);
    const ImageListHandle shallow = imageListCreate(2, 2, ILC_COLOR24, 0, 4);
    EXPECT_EQ(imageListAdd(deep, withAlpha), 0);
    // With every fourth byte 0, reading them as alpha would make the whole image invisible. The
    // list must take this bitmap as opaque instead.
    EXPECT_EQ(imageListAdd(deep, blank.bitmap), 1);
    EXPECT_EQ(imageListAdd(shallow, withAlpha), 0);

    ImagesCanvas canvas(2, 2, grey);
    imageListDraw(deep, 0, canvas.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(getPixel(canvas.dc, 0, 1), grey);
    EXPECT_EQ(getPixel(canvas.dc, 1, 0), rgb(50, 178, 50));
    // Drawn over the previous result without clearing the canvas; an opaque image covers all four
    // pixels, so nothing of the first one may show.
    imageListDraw(deep, 1, canvas.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(getPixel(canvas.dc, 0, 1), rgb(9, 9, 9));  // no alpha: opaque
    imageListDraw(shallow, 0, canvas.dc, 0, 0, ILD_TRANSPARENT);
    // Unlike an icon, which a 24-bit list puts over black, a bitmap is added with its raw colours,
    // so the blue under alpha 0 appears.
    EXPECT_EQ(getPixel(canvas.dc, 0, 1), rgb(0, 0, 255));  // colours as stored
    imageListDestroy(deep);
    imageListDestroy(shallow);
    deleteObject(withAlpha);
}

}  // namespace
