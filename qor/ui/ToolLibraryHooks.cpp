/*
 * Keeps the process-wide preview maker and tool editor in function-local statics, which exist from
 * first use whatever the order of static initialisation. The setters return the previous hook, so
 * a caller can put it back.
 */
#include "qor/ui/ToolLibraryHooks.h"

#include <utility>

#include "qor/tools/ToolSpecification.h"

namespace {

ToolPreview::Maker& previewMaker() {
    static ToolPreview::Maker maker;
    return maker;
}

ToolEditor& toolEditor() {
    static ToolEditor editor;
    return editor;
}

}  // namespace

ToolPreview::Maker ToolPreview::setMaker(Maker maker) {
    return std::exchange(previewMaker(), std::move(maker));
}

// Null when no maker is installed.
std::unique_ptr<ToolPreview> ToolPreview::make() { return previewMaker() ? previewMaker()() : nullptr; }

ToolEditor setToolEditor(ToolEditor editor) { return std::exchange(toolEditor(), std::move(editor)); }

std::optional<ToolSpecification> editToolInDialog(platform::ui::CWnd* parent, const ToolSpecification& tool) {
    if (!toolEditor()) {
        return std::nullopt;
    }
    return toolEditor()(parent, tool);
}
