/*
 * Checks what installToolDialogServices puts in place for the tool library: a preview maker that
 * yields a ToolOpenGLWidget, and an editor that opens the ToolDialog. The test goes through the
 * library's own entry points, ToolPreview::make and editToolInDialog, and then looks at the
 * concrete window behind each.
 */
#include "qor/ui/ToolDialogServices.h"

#include <gtest/gtest.h>

#include "base/locale/LocaleTable.h"
#include "platform/ui/InteractionScript.h"
#include "platform/ui/Windows.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/ToolDialog.h"
#include "qor/ui/ToolLibraryHooks.h"
#include "qor/ui/ToolOpenGLWidget.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;

namespace {

class ToolDialogServicesTest : public ::testing::Test {
protected:
    qortest::TempFolder settings;

    void SetUp() override {
        getNativeLocale(u"Built-in");
        installToolDialogServices();
    }
    // The maker and the editor are set process-wide, so they are taken out again before another
    // test runs.
    void TearDown() override {
        ToolPreview::setMaker(nullptr);
        setToolEditor(nullptr);
    }
};

TEST_F(ToolDialogServicesTest, TheLibraryDrawsWithTheToolViewAndEditsWithTheToolDialog) {
    const ui::WindowHandle parent =
        ui::createWindow(0, u"Static", u"", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 300, nullptr, 0);
    std::unique_ptr<ToolPreview> preview = ToolPreview::make();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->create(*ui::CWnd::FromHandle(parent), ui::Rect{0, 0, 100, 100}, 1350));
    // The preview interface hides its widget, so the test finds it through the window handle to
    // read its state.
    auto* view = dynamic_cast<ToolOpenGLWidget*>(ui::CWnd::FromHandlePermanent(preview->window()));
    ASSERT_NE(view, nullptr);
    ToolSpecification tool;
    tool.type = TOOL_FLAT_END_MILL;
    tool.diameter = 8;
    tool.bodyLength = 40;
    preview->showTool(tool, false);
    EXPECT_FALSE(view->noTool);
    EXPECT_FALSE(view->solid);
    EXPECT_EQ(view->geometry.diameter, 8);
    EXPECT_TRUE(view->dirty);
    preview->showNoTool();
    EXPECT_TRUE(view->noTool);
    // The preview goes while its parent window still exists.
    preview.reset();

    for (const intptr_t answer : {ui::IDOK, ui::IDCANCEL}) {
        ui::InteractionScript script;
        ui::ScriptStep step;
        step.expect = ToolDialog::TEMPLATE_NAME;
        // The diameter is changed in both rounds. With OK the edited tool comes back, and with
        // Cancel the result is empty although the dialog's tool was changed.
        step.act = [](const ui::Interaction& interaction) {
            auto* dialog = dynamic_cast<ToolDialog*>(ui::CWnd::FromHandlePermanent(interaction.window));
            ASSERT_NE(dialog, nullptr);
            dialog->tool.diameter = 12;
        };
        step.answer = answer;
        script.then(step);
        const std::optional<ToolSpecification> edited = editToolInDialog(nullptr, tool);
        EXPECT_EQ(edited.has_value(), answer == ui::IDOK);
        if (edited) {
            EXPECT_EQ(edited->diameter, 12);
        }
    }
    ui::destroyWindow(parent);
}

}  // namespace
