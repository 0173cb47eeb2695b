// Image lists taking icons and pictures from resources, icon loading, the
// picture widget and the dialogs' own tooltip control.

#include "mfcutil/widgets/PictureWidget.h"

#include <gtest/gtest.h>

#include <vector>

#include "mfcutil/widgets/ImageList.h"
#include "mfcutil/widgets/ToolTip.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Icon.h"
#include "testsupport/PngBytes.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;
using testsupport::pngBytes;

namespace {

// Opaque red, half-transparent green, transparent blue, opaque white.
const std::vector<uint32_t> kPictureFour{0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF};

ui::ResourceModule pictureModule() {
    // The initialiser runs once per process, so the resources are added a single time however many
    // tests call this. Some tests call it only for that effect, before a lookup that names no
    // module.
    static const ui::ResourceModule module = [] {
        const ui::ResourceModule m = ui::resourceModule(u"picture widget tests");
        ui::addResource(m, u"ICON", u"PICTURE.FOUR", pngBytes(2, 2, kPictureFour));
        // Just the PNG signature with no image behind it: the resource is found but cannot be
        // decoded, which is a different failure from a missing name.
        ui::addResource(m, u"ICON", u"PICTURE.BROKEN", "\x89PNG\r\n\x1a\n");
        ui::addResource(m, u"BITMAP", 129u, pngBytes(3, 2, 0xFF0000FF));
        // Alpha 0x80 is 128 of 255, about half. The tests use it to tell blending from a plain
        // copy.
        ui::addResource(m, u"PNG", u"PICTURE.WIDE", pngBytes(6, 4, 0x80FF0000u));
        return m;
    }();
    return module;
}

// A 32-bit memory context of one colour.
struct PictureCanvas {
    // Initialised before the constructor body runs, which needs it to create and select the
    // bitmap.
    ui::DeviceContextHandle dc = ui::createCompatibleDC(nullptr);
    ui::GdiObjectHandle bitmap;
    ui::GdiObjectHandle previous;

    PictureCanvas(int32_t width, int32_t height, uint32_t fill) {
        bitmap = ui::createCompatibleBitmap(dc, width, height);
        // The bitmap selected before is kept, because it has to go back in before this one can be
        // deleted.
        previous = ui::selectObject(dc, bitmap);
        ui::fillSolidRect(dc, {0, 0, width, height}, fill);
    }
    // The order matters: GDI does not delete a bitmap that is still selected into a device
    // context, so the old one is selected again first, and the context goes last.
    ~PictureCanvas() {
        ui::selectObject(dc, previous);
        ui::deleteObject(bitmap);
        ui::deleteDC(dc);
    }
};

TEST(ToolkitImageListTest, IconsAndPicturesFromResourcesAreAddedAtTheListsSize) {
    pictureModule();
    ImageList list;
    EXPECT_EQ(list.addIcon(pictureModule(), u"PICTURE.FOUR"), -1);  // no list yet
    EXPECT_EQ(list.getIconSize().width, 0);
    ASSERT_TRUE(list.Create(4, 4, ui::ILC_COLOR32, 0, 4));
    EXPECT_EQ(list.getIconSize().width, 4);
    EXPECT_EQ(list.getIconSize().height, 4);

    // The 2 x 2 icon is stretched to the list's 4 x 4, so each source pixel covers a block of 2 x
    // 2.
    EXPECT_EQ(list.addIcon(pictureModule(), u"PICTURE.FOUR"), 0);
    EXPECT_EQ(list.addIcon(nullptr, u"picture.four"), 1);  // through the chain, any case
    EXPECT_EQ(list.addIcon(pictureModule(), u"PICTURE.BROKEN"), -1);
    EXPECT_EQ(list.addIcon(pictureModule(), u"PICTURE.MISSING"), -1);
    // Index 2 follows the two icons. The picture is 6 wide and the list's images are 4, yet with a
    // last argument of 1 it adds a single entry; 0 is refused.
    EXPECT_EQ(list.addImage(pictureModule(), u"PNG", u"PICTURE.WIDE", 1), 2);
    EXPECT_EQ(list.addImage(pictureModule(), u"PNG", u"PICTURE.WIDE", 0), -1);
    // The resource type is part of the lookup: the name exists, but as PNG and not as BINARY.
    EXPECT_EQ(list.addImage(pictureModule(), u"BINARY", u"PICTURE.WIDE", 1), -1);
    // Three successes only, so the refused calls left no entry behind.
    EXPECT_EQ(list.GetImageCount(), 3);

    // The icon scaled up keeps its transparent corner; the picture keeps its alpha.
    PictureCanvas canvas(4, 4, ui::rgb(0, 0, 0));
    ASSERT_TRUE(list.Draw(canvas.dc, 0, {0, 0}, ui::ILD_TRANSPARENT));
    EXPECT_EQ(ui::getPixel(canvas.dc, 0, 0), ui::rgb(255, 0, 0));
    // Row 3 comes from source row 1, whose left pixel is blue with alpha 0; the black canvas must
    // show through.
    EXPECT_EQ(ui::getPixel(canvas.dc, 0, 3), ui::rgb(0, 0, 0));
    PictureCanvas black(4, 4, ui::rgb(0, 0, 0));
    ASSERT_TRUE(list.Draw(black.dc, 2, {0, 0}, ui::ILD_TRANSPARENT));
    // 255 * 128 / 255 gives 128 for red, and black adds nothing.
    EXPECT_EQ(ui::getPixel(black.dc, 2, 2), ui::rgb(128, 0, 0));  // half red over black
}

TEST(ToolkitImageListTest, IconsLoadAtTheAskedOrTheSystemsSize) {
    pictureModule();
    struct Case {
        ui::IconHandle icon;
        int32_t size;
    };
    // Four ways to ask: from a given module, through the chain without one, and by a flag that
    // picks the system's large (true) or small (false) size. The 2 x 2 source is scaled in each
    // case.
    ui::IconHandle fromModule = loadIcon(pictureModule(), u"PICTURE.FOUR", 8, 8);
    ui::IconHandle fromChain = loadIcon(u"PICTURE.FOUR", 5, 5);
    ui::IconHandle large = loadIcon(u"PICTURE.FOUR", true);
    ui::IconHandle small = loadIcon(u"PICTURE.FOUR", false);
    for (const Case& c : {Case{fromModule, 8}, Case{fromChain, 5}, Case{large, 32}, Case{small, 16}}) {
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(ui::getIconSize(c.icon, width, height));
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        // The caller owns what loadIcon returns and has to destroy it, or the icon stays alive.
        ui::destroyIcon(c.icon);
    }
    EXPECT_EQ(loadIcon(u"PICTURE.MISSING", true), nullptr);
    EXPECT_EQ(loadIcon(u"PICTURE.BROKEN", 16, 16), nullptr);
    {
        // The current resource module alone, when one is set.
        ui::ResourceModuleGuard current(ui::resourceModule(u"picture widget tests, empty"));
        // The same name loaded through the chain above. With a module set that has no resources
        // the search does not go on to other modules.
        EXPECT_EQ(loadIcon(u"PICTURE.FOUR", 16, 16), nullptr);
    }
}

class PictureWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictureModule();
        ui::registerClass(u"PictureHost", &ui::defWindowProcedure);
        host_ = ui::createWindow(0, u"PictureHost", u"host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, 0);
        // The baseline is taken after the host exists and before the test makes a widget, so only
        // icons the test loads can change the count.
        icons_ = ui::liveIconCount();
    }
    void TearDown() override {
        // The widgets are locals of the test body and are already destroyed here, so the count
        // that follows shows whether their destructors released the icons.
        ui::destroyWindow(host_);
        EXPECT_EQ(ui::liveIconCount(), icons_);  // every icon went with its widget
    }
    // A picture control of the style on the host, held by `widget`.
    void makeControl(PictureWidget& widget, uint32_t style) {
        // The style decides which kind of image the static control keeps and draws: SS_BITMAP or
        // SS_ICON in these tests.
        const ui::WindowHandle control = ui::createWindow(
            0, u"Static", u"", ui::WS_CHILD | ui::WS_VISIBLE | style, 10, 10, 40, 40, host_, 1068);
        // ASSERT_TRUE needs a function that returns void, and a failure ends only this helper, not
        // the test that called it.
        ASSERT_TRUE(widget.SubclassWindow(control));
    }
    ui::WindowHandle host_ = nullptr;
    size_t icons_ = 0;
};

TEST_F(PictureWidgetTest, ASetterHoldsOnlyWhatItLoadedAndTheControlShowsIt) {
    PictureWidget widget;
    makeControl(widget, ui::SS_BITMAP);
    EXPECT_TRUE(widget.setIcon(pictureModule(), u"PICTURE.FOUR", 8, 8));
    EXPECT_NE(widget.icon, nullptr);
    EXPECT_EQ(widget.width, 8);
    // The control returns the very handle the widget holds, so both refer to one icon. The widget
    // therefore has to take it away from the control when it releases it.
    EXPECT_EQ(widget.SendMessage(ui::STM_GETICON), reinterpret_cast<ui::LResult>(widget.icon));

    // A bitmap after an icon: the icon is gone, also from the control; the size stays.
    EXPECT_TRUE(widget.setBitmap(pictureModule(), 129, false));
    EXPECT_FALSE(widget.drawsItself);
    EXPECT_EQ(widget.icon, nullptr);
    EXPECT_EQ(widget.SendMessage(ui::STM_GETICON), 0);
    EXPECT_EQ(widget.SendMessage(ui::STM_GETIMAGE, ui::IMAGE_BITMAP),
              reinterpret_cast<ui::LResult>(widget.bitmap));
    EXPECT_EQ(widget.width, 8);

    // The static control draws the bitmap it was handed (blue, 3 x 2).
    PictureCanvas canvas(40, 40, ui::rgb(9, 9, 9));
    widget.SendMessage(ui::WM_PRINTCLIENT, reinterpret_cast<ui::WParam>(canvas.dc), ui::PRF_CLIENT);
    EXPECT_EQ(ui::getPixel(canvas.dc, 2, 1), ui::rgb(0, 0, 255));
    EXPECT_EQ(ui::getPixel(canvas.dc, 3, 1), ui::rgb(9, 9, 9));

    // An identifier that does not exist: false, and the control is left without image.
    EXPECT_FALSE(widget.setBitmap(130));
    EXPECT_EQ(widget.bitmap, nullptr);
    EXPECT_EQ(widget.SendMessage(ui::STM_GETIMAGE, ui::IMAGE_BITMAP), 0);
    EXPECT_FALSE(widget.setIcon(u"PICTURE.MISSING", true));
    // The resource is there but cannot be decoded, and the outcome is the same as for a missing
    // name: false and nothing held.
    EXPECT_FALSE(widget.setImage(pictureModule(), u"PICTURE.BROKEN", u"ICON"));
    EXPECT_EQ(widget.icon, nullptr);
    EXPECT_EQ(widget.bitmap, nullptr);

    EXPECT_TRUE(widget.setIcon(u"PICTURE.FOUR", false));  // the destructor releases this one
    // False asked for the small system size, so the width changes from 8 to 16.
    EXPECT_EQ(widget.width, 16);
}

TEST_F(PictureWidgetTest, TheWidgetDrawsIconsScaledAndImagesAtTheirOwnSize) {
    PictureWidget widget;
    makeControl(widget, ui::SS_ICON);
    widget.backgroundColour = ui::rgb(0, 200, 0);
    EXPECT_TRUE(widget.setIcon(pictureModule(), u"PICTURE.FOUR", 4, 4));
    PictureCanvas canvas(10, 10, ui::rgb(255, 255, 255));
    // Erasing fills only the widget's own 4 x 4 area, not the whole control or canvas, so (3, 3)
    // changes and (4, 4) stays white.
    widget.SendMessage(ui::WM_ERASEBKGND, reinterpret_cast<ui::WParam>(canvas.dc));
    EXPECT_EQ(ui::getPixel(canvas.dc, 3, 3), ui::rgb(0, 200, 0));  // (0, 0, width, height)
    EXPECT_EQ(ui::getPixel(canvas.dc, 4, 4), ui::rgb(255, 255, 255));
    // Painted on the same canvas after the erase, so the background colour is already there to
    // show through the icon's transparent pixels.
    EXPECT_TRUE(widget.paint(canvas.dc));
    EXPECT_EQ(ui::getPixel(canvas.dc, 0, 0), ui::rgb(255, 0, 0));
    EXPECT_EQ(ui::getPixel(canvas.dc, 0, 3), ui::rgb(0, 200, 0));  // transparent corner
    EXPECT_EQ(ui::getPixel(canvas.dc, 3, 3), ui::rgb(255, 255, 255));

    // An image in its own size, copied only while the widget draws itself.
    EXPECT_TRUE(widget.setImage(pictureModule(), u"PICTURE.WIDE", u"PNG"));
    EXPECT_EQ(widget.width, 6);
    EXPECT_EQ(widget.height, 4);
    EXPECT_EQ(widget.SendMessage(ui::STM_GETIMAGE, ui::IMAGE_BITMAP), 0);  // not handed over
    PictureCanvas second(10, 10, ui::rgb(1, 2, 3));
    EXPECT_TRUE(widget.paint(second.dc));
    // Blended, the half-transparent red would come out near 128; the full 255 shows that the
    // pixels were copied.
    EXPECT_EQ(ui::getPixel(second.dc, 5, 3), ui::rgb(255, 0, 0));  // a plain copy, alpha not used
    EXPECT_EQ(ui::getPixel(second.dc, 6, 3), ui::rgb(1, 2, 3));
    // The image is still held; the flag alone makes paint return false and leave the drawing to
    // the control.
    widget.drawsItself = false;
    EXPECT_FALSE(widget.paint(second.dc));

    // A bitmap the widget draws itself is copied whole when no size was set.
    PictureWidget plain;
    makeControl(plain, ui::SS_BITMAP);
    EXPECT_TRUE(plain.setBitmap(pictureModule(), 129, true));
    PictureCanvas third(10, 10, ui::rgb(1, 2, 3));
    EXPECT_TRUE(plain.paint(third.dc));
    EXPECT_EQ(ui::getPixel(third.dc, 2, 1), ui::rgb(0, 0, 255));
    EXPECT_EQ(ui::getPixel(third.dc, 2, 2), ui::rgb(1, 2, 3));
}

TEST(ToolkitToolTipTest, ToolsShowTheirTextWhileTheControlIsActive) {
    ui::registerClass(u"ToolTipHost", &ui::defWindowProcedure);
    ui::CWnd host;
    ASSERT_TRUE(host.CreateEx(0, u"ToolTipHost", u"host", ui::WS_POPUP | ui::WS_VISIBLE, {0, 0, 200, 100},
                              nullptr, 0));
    ui::CWnd button;
    ASSERT_TRUE(
        button.CreateEx(0, u"Button", u"OK", ui::WS_CHILD | ui::WS_VISIBLE, {10, 10, 60, 30}, &host, 1));
    // Never gets a tool, so hovering over it shows that the text belongs to one window and not to
    // the whole host.
    ui::CWnd other;
    ASSERT_TRUE(
        other.CreateEx(0, u"Button", u"No", ui::WS_CHILD | ui::WS_VISIBLE, {70, 10, 120, 30}, &host, 2));

    ToolTip tip;
    // A tooltip needs a parent window. The refusal leaves the object usable, as the next line
    // creates it.
    EXPECT_FALSE(tip.Create(nullptr));
    // TTS_ALWAYSTIP shows tips even while the owner window is inactive, so the test does not have
    // to activate the host.
    ASSERT_TRUE(tip.Create(&host, ui::TTS_ALWAYSTIP));
    EXPECT_EQ(ui::getClassName(tip.m_hWnd), ui::TOOLTIPS_CLASS);
    EXPECT_TRUE(tip.AddTool(&button, u"Takes the values"));
    // One tool per window: the second is refused and the first text stays, as the hover below
    // confirms.
    EXPECT_FALSE(tip.AddTool(&button, u"again"));
    const ui::Rect area{0, 40, 200, 100};
    EXPECT_FALSE(tip.AddTool(&host, u"area", &area));  // a rectangle needs an id
    // Still 1, so neither the repeated tool nor the rectangle without an id was counted.
    EXPECT_EQ(tip.GetToolCount(), 1);
    EXPECT_EQ(ui::hover(button.m_hWnd), u"Takes the values");
    EXPECT_FALSE(ui::hover(other.m_hWnd).has_value());

    tip.UpdateTipText(u"Keeps the values", &button);
    EXPECT_EQ(tip.GetText(&button), u"Keeps the values");
    // Deactivating only stops tips from showing. The tool and its changed text stay and are back
    // after Activate(true), without being added again.
    tip.Activate(false);
    EXPECT_FALSE(ui::hover(button.m_hWnd).has_value());
    tip.Activate(true);
    EXPECT_EQ(ui::hover(button.m_hWnd), u"Keeps the values");
    tip.DelTool(&button);
    EXPECT_EQ(tip.GetToolCount(), 0);
    // Asking for the text of a window that is no longer a tool gives an empty string, not a
    // failure.
    EXPECT_EQ(tip.GetText(&button), u"");
    EXPECT_FALSE(ui::hover(button.m_hWnd).has_value());
    EXPECT_TRUE(tip.DestroyWindow());
    host.DestroyWindow();
}

}  // namespace
