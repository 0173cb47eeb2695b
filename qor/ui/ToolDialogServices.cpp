/*
 * Connects the tool library dialog to the tool view and the tool dialog through the hooks of
 * ToolLibraryHooks. installToolDialogServices has to run before the library asks for a preview or
 * an edit, as both hooks are empty until then.
 */
#include "qor/ui/ToolDialogServices.h"

#include <memory>
#include <optional>

#include "platform/ui/Constants.h"
#include "platform/ui/Paint.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/ToolDialog.h"
#include "qor/ui/ToolLibraryHooks.h"
#include "qor/ui/ToolOpenGLWidget.h"

namespace ui = platform::ui;

namespace {

// The tool view as the library dialog's drawing.
class ToolViewPreview final : public ToolPreview {
public:
    bool create(ui::CWnd& parent, const ui::Rect& rect, int32_t id) override {
        return view_.CreateEx(ui::WS_EX_CLIENTEDGE, u"", u"",
                              ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN, rect,
                              &parent, id);
    }
    ui::WindowHandle window() const override { return view_.m_hWnd; }
    void showTool(const ToolSpecification& tool, bool solid) override {
        // The flags and the geometry are set before redraw, which marks the view dirty and
        // requests the painting.
        view_.noTool = false;
        view_.solid = solid;
        view_.setGeometry(tool);
        redraw();
    }
    void showNoTool() override {
        view_.noTool = true;
        redraw();
    }

private:
    // The view is marked dirty even without a window, but there must be one to invalidate.
    void redraw() {
        view_.dirty = true;
        if (view_.m_hWnd != nullptr)
            ui::invalidateRect(view_.m_hWnd, nullptr, true);
    }

    ToolOpenGLWidget view_;
};

}  // namespace

void installToolDialogServices() {
    ToolPreview::setMaker([] { return std::make_unique<ToolViewPreview>(); });
    setToolEditor([](ui::CWnd* parent, const ToolSpecification& tool) -> std::optional<ToolSpecification> {
        ToolDialog dialog(parent);
        // The dialog edits its own copy, so the caller's tool stays unchanged and cancelling
        // simply drops the copy.
        dialog.tool = tool;
        if (dialog.DoModal() != ui::IDOK)
            return std::nullopt;
        return dialog.tool;
    });
}
