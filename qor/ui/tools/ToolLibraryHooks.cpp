/*
 * Keeps one replaceable maker of drawings and one replaceable tool editor, each in a
 * function-local static that starts with the real view or dialog. The setters swap the stored
 * function, and the library dialog's calls go through whatever is installed at that moment. An
 * empty function is allowed in both places and gives null or no tool.
 */
#include "qor/ui/tools/ToolLibraryHooks.h"

#include <utility>

#include "platform/ui/core/Constants.h"
#include "platform/ui/gdi/Paint.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/ui/tools/ToolDialog.h"
#include "qor/ui/tools/ToolOpenGLWidget.h"

namespace {

// The drawing as the tool view makes it.
class ToolViewPreview final : public ToolPreview {
public:
    // Has to run before a drawing can appear, though showTool() and showNoTool() may be called
    // earlier.
    bool create(platform::ui::CWnd& parent, const platform::ui::Rect& rect, int32_t id) override {
        namespace ui = platform::ui;
        return view_.CreateEx(ui::WS_EX_CLIENTEDGE, u"", u"",
                              ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN, rect,
                              &parent, id);
    }
    platform::ui::WindowHandle window() const override { return view_.m_hWnd; }
    void showTool(const ToolSpecification& tool, bool solid) override {
        view_.solid = solid;
        view_.noTool = false;
        view_.setGeometry(tool);
        redraw();
    }
    void showNoTool() override {
        view_.noTool = true;
        redraw();
    }

private:
    // The dirty mark is set even without a window, so what was chosen before create() isn't lost;
    // only the invalidation needs a handle.
    void redraw() {
        view_.dirty = true;
        if (view_.m_hWnd != nullptr) {
            platform::ui::invalidateRect(view_.m_hWnd, nullptr, true);
        }
    }

    ToolOpenGLWidget view_;
};

std::optional<ToolSpecification> runToolDialogOn(platform::ui::CWnd* parent, const ToolSpecification& tool) {
    ToolDialog dialog(parent);
    // The dialog edits its own copy, so a cancelled edit leaves the caller's tool untouched.
    dialog.tool = tool;
    if (dialog.DoModal() != platform::ui::IDOK) {
        return std::nullopt;
    }
    return dialog.tool;
}

ToolPreview::Maker& previewMaker() {
    // Made at the first call, so a setter may run during static initialisation elsewhere.
    static ToolPreview::Maker maker = [] { return std::make_unique<ToolViewPreview>(); };
    return maker;
}

ToolEditor& toolEditor() {
    static ToolEditor editor = &runToolDialogOn;
    return editor;
}

}  // namespace

ToolPreview::Maker ToolPreview::setMaker(Maker maker) {
    return std::exchange(previewMaker(), std::move(maker));
}

// Calling an empty std::function would throw, hence the test first.
std::unique_ptr<ToolPreview> ToolPreview::make() { return previewMaker() ? previewMaker()() : nullptr; }

ToolEditor setToolEditor(ToolEditor editor) { return std::exchange(toolEditor(), std::move(editor)); }

std::optional<ToolSpecification> editToolInDialog(platform::ui::CWnd* parent, const ToolSpecification& tool) {
    if (!toolEditor()) {
        return std::nullopt;
    }
    return toolEditor()(parent, tool);
}
