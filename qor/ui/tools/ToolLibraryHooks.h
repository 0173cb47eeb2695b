#pragma once
// What the tool library dialog takes from the tool dialog and the tool view:
// editing one tool in its own modal dialog, and the drawing of the current
// tool. By default the tool dialog edits and the tool view draws; tests put
// their own in. Without an editor a tool is never accepted, and without a
// view maker the library dialog draws nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/core/Types.h"

class ToolSpecification;
namespace platform::ui {
class CWnd;
}

// The drawing of one tool in a child window of a dialog.
class ToolPreview {
public:
    virtual ~ToolPreview() = default;

    // Makes the child window over the rectangle (the parent's client
    // coordinates), visible with a client edge; false when it cannot be made.
    virtual bool create(platform::ui::CWnd& parent, const platform::ui::Rect& rect, int32_t id) = 0;
    virtual platform::ui::WindowHandle window() const = 0;
    // Draws the tool's geometry (normalised), solid or as an outline, at the next paint.
    virtual void showTool(const ToolSpecification& tool, bool solid) = 0;
    // Draws no tool at the next paint.
    virtual void showNoTool() = 0;

    using Maker = std::function<std::unique_ptr<ToolPreview>()>;
    // Installs the maker and answers the one it replaces.
    static Maker setMaker(Maker maker);
    // A new drawing, or null without a maker.
    static std::unique_ptr<ToolPreview> make();
};

// Runs the tool dialog modally over the parent on a copy of the tool: the
// edited tool when the user accepts it, none otherwise.
using ToolEditor = std::function<std::optional<ToolSpecification>(platform::ui::CWnd* parent,
                                                                  const ToolSpecification& tool)>;
// Installs the editor and answers the one it replaces.
ToolEditor setToolEditor(ToolEditor editor);
// The installed editor's answer; none without an editor.
std::optional<ToolSpecification> editToolInDialog(platform::ui::CWnd* parent, const ToolSpecification& tool);
