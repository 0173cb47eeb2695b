// The gallery: every dialog template of the product opened as it stands and
// drawn into build/gallery/NAME.png for people to look at, with each shown,
// enabled control reachable by a click at its centre and each template
// keeping the rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/TemplateCheck.h"

namespace ui = platform::ui;

namespace {

std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '_');
    }
    return out;
}

// The product's own templates: those of the add-in's sources, not of tests.
std::vector<ui::DialogTemplate> productTemplates() {
    std::vector<ui::DialogTemplate> out;
    for (const ui::DialogTemplate& dialog : ui::allDialogTemplates()) {
        if (dialog.source.rfind("qor/", 0) == 0 && dialog.source.find("/tests/") == std::string::npos) {
            out.push_back(dialog);
        }
    }
    return out;
}

TEST(DialogGalleryTest, EveryTemplateOfTheProductOpensDrawsAndLetsEachControlBeClicked) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    const std::vector<ui::DialogTemplate> templates = productTemplates();
    ASSERT_GT(templates.size(), 10u);
    for (const ui::DialogTemplate& dialog : templates) {
        const std::string name = dialog.name.empty() ? std::to_string(dialog.id) : narrow(dialog.name);
        SCOPED_TRACE(name + " from " + dialog.source);
        EXPECT_EQ(ui::checkDialogTemplate(dialog), std::vector<std::string>{});
        // A page stands in a frame of its own, as a sheet or a tree dialog holds it.
        const bool page = (dialog.style & ui::WS_CHILD) != 0;
        ui::WindowHandle frame = nullptr;
        if (page) {
            const ui::Rect size = ui::dialogUnitsToPixels({0, 0, dialog.cx, dialog.cy});
            frame = ui::createDialogIndirect(ui::DialogTemplate{}, nullptr);
            ASSERT_NE(frame, nullptr);
            ui::setWindowPos(frame, nullptr, 100, 100, size.width() + 16, size.height() + 40,
                             ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        }
        const ui::WindowHandle window = ui::createDialogIndirect(dialog, frame);
        ASSERT_NE(window, nullptr);
        // An edit's "..." button goes into its margin, as the pages holding one attach it.
        for (size_t i = 1; i < dialog.controls.size(); ++i) {
            if (ui::isEmbeddedButton(dialog.controls[i - 1], dialog.controls[i])) {
                mfcutil::widgets::attachEmbeddedButton(ui::getDlgItem(window, dialog.controls[i - 1].id),
                                                       ui::getDlgItem(window, dialog.controls[i].id));
            }
        }
        ui::showWindow(frame != nullptr ? frame : window, ui::SW_SHOW);
        ui::showWindow(window, ui::SW_SHOW);
        ui::UiDriver driver(frame != nullptr ? frame : window);
        driver.pump();
        EXPECT_EQ(driver.unreachableControls(), std::vector<std::u16string>{});
        EXPECT_EQ(driver.savePicture((folder / (name + ".png")).string()), "");
        ui::destroyWindow(frame != nullptr ? frame : window);
    }
}

}  // namespace
